#pragma once
// Root of the module's form family: fixed frame centred on the screen, the
// white toolbar strip, Enter moving on like Tab, and the provider flag helpers.

#include <QChar>
#include <QDialog>
#include <QStringList>

#include "platform/widgets/ProviderFlags.h"

class QFrame;
class QHBoxLayout;

class TCF_Global_Form7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Global_Form7(QWidget* parent = nullptr);
    ~TCF_Global_Form7() override;

    QFrame* Panel_ToolBar = nullptr;
    QWidget* Panel_TopToolBar = nullptr;
    QWidget* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;
    QFrame* Panel_Separator_1 = nullptr;
    QWidget* Template_Separator1 = nullptr;

    // Key preview: Enter moves on (see FormKeyPress). Key 0 means consumed.
    virtual void FormKeyPress(QObject* Sender, QChar& Key);

    // Each named field (letter case ignored) gets exactly Flags and stops
    // being required. Throws the dataset's "field not found" error.
    static void SetFlagField(data::ClientDataSet& DataSet, const QStringList& Field, data::ProviderFlags Flags)
    {
        widgets::setFlagField(DataSet, Field, Flags);
    }
    // The fields named exactly (letter case counts) become full key fields;
    // every other field leaves the locate condition.
    static void SetFlagKey(data::ClientDataSet& DataSet, const QStringList& Keys)
    {
        widgets::setFlagKey(DataSet, Keys);
    }

    // Client area of the fixed frame.
    void setClientSize(int width, int height);
    // Appends an item to ToolBar1, left to right.
    void addToolBarItem(QWidget* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QHBoxLayout* m_toolBarLayout = nullptr;
    bool m_centred = false;
};
