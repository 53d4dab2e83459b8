#include "platform/app/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace app {
namespace {
void show(QMessageBox::Icon icon, const QString& caption, const QString& text, QWidget* parent)
{
    if (!parent)
        parent = QApplication::activeModalWidget();
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}
}

QString informationCaption() { return QStringLiteral("Informação"); }
QString warningCaption() { return QStringLiteral("Atenção"); }
QString errorCaption() { return QStringLiteral("Erro"); }

void showInformation(const QString& text, QWidget* parent) { show(QMessageBox::Information, informationCaption(), text, parent); }
void showWarning(const QString& text, QWidget* parent) { show(QMessageBox::Warning, warningCaption(), text, parent); }
void showError(const QString& text, QWidget* parent) { show(QMessageBox::Critical, errorCaption(), text, parent); }

} // namespace app
