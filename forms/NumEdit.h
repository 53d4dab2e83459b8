#pragma once
// TNumEdit: a single-line edit for one number. The number lives in the text;
// while focused only a well-formed number can be typed, and while unfocused
// the control paints the value itself with the locale's separators.

#include <QLineEdit>
#include <functional>

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };

    explicit TNumEdit(QWidget* owner = nullptr);
    ~TNumEdit() override;

    double Value() const;
    void SetValue(double value);

    int Decimals() const { return m_decimals; }
    void SetDecimals(int decimals);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);

    bool ShowSeparator() const { return m_showSeparator; }
    void SetShowSeparator(bool show);

    // Both 0: no range check.
    double MinValue = 0;
    double MaxValue = 0;

    // Events, each called with the control as sender.
    std::function<void(QObject* sender)> OnEnter;
    std::function<void(QObject* sender)> OnExit;
    std::function<void(QObject* sender)> OnOutOfRange;
    // Set key to 0 to swallow the key.
    std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
    // Set key to a null QChar to refuse the character.
    std::function<void(QObject* sender, QChar& key)> OnKeyPress;

    // The text shown while the control does not have the focus.
    QString DisplayText() const;

    // Parses a text the way Value does, under the current locale.
    static double ParseText(const QString& text);

    // Refused keys and range errors sound the system beep; the count makes
    // that observable where the beep is silent (tests, remote sessions).
    static int BeepCount();

signals:
    void beeped();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QString fixedText(double value) const;
    bool allSelected() const;
    bool fits(QChar typed) const;
    int caretPos() const;
    QChar filterChar(QChar key);
    // Pastes what the parser reads of the clipboard's text in place of the
    // selection, so the text stays a well-formed number.
    void pasteNumber();
    void beep();
    void applyAlignment();

    TAlignment m_alignment = taRightJustify;
    int m_decimals = 2;
    bool m_showSeparator = true;
    // True from an entry until a real exit: regaining the focus after a
    // dialog or another window is not a new entry.
    bool m_active = false;
    bool m_selectOnClick = false;
};
