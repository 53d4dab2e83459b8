#pragma once
// A masked date field, dd/mm/yyyy, that may be empty, with a calendar to
// pick from. An incomplete or impossible date typed in is put back to the
// last valid value (or left empty) when the field is left.

#include <QDate>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace widgets {

class DateEdit : public QWidget {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // Null when empty.
    QDate date() const { return m_date; }
    void setDate(const QDate& date);
    void clear() { setDate(QDate()); }
    // What the field shows: "dd/mm/yyyy", or empty.
    QString text() const;
    QLineEdit* lineEdit() const { return m_edit; }

signals:
    void dateChanged(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commit();
    void showCalendar();

    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    QDate m_date;
};

} // namespace widgets
