// TNumEdit under random keys and pastes, starting from a random text. After
// every key the text is a well-formed number that reads back as Value(): a
// minus only first, digits, at most one separator and no more decimals than
// Decimals.
#include "FuzzCheck.h"
#include "forms/NumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <cstdint>
#include <memory>

namespace {

QWidget* window = nullptr;

// Text characters the input bytes stand for.
QString textOf(const uint8_t* data, size_t n)
{
    static const char alphabet[] = "0123456789-,.a ";
    QString s;
    for (size_t i = 0; i < n; ++i)
        s += QLatin1Char(alphabet[data[i] % (sizeof alphabet - 1)]);
    return s;
}

void checkWellFormed(const TNumEdit& edit)
{
    const QString sep = QLocale().decimalPoint();
    const QString text = edit.text();
    if (qEnvironmentVariableIsSet("FUZZ_TRACE"))
        std::fprintf(stderr, "text \"%s\" cursor %d selection %d+%d\n", qPrintable(text), edit.cursorPosition(),
                     edit.selectionStart(), int(edit.selectedText().size()));
    const QRegularExpression number(QStringLiteral("^-?[0-9]*(%1[0-9]*)?$").arg(QRegularExpression::escape(sep)));
    fuzzCheck(number.match(text).hasMatch(), "the text is no well-formed number (a minus not first, a second separator, a stray character)");
    const int at = int(text.indexOf(sep));
    fuzzCheck(at < 0 || text.size() - at - 1 <= edit.Decimals(), "more decimals than Decimals");
    fuzzCheck(at < 0 || edit.Decimals() > 0, "a separator with no decimals");
    QString plain = text;
    plain.replace(sep, QStringLiteral("."));
    if (plain.isEmpty() || plain == u"-" || plain == u"." || plain == u"-.")
        plain += u'0';
    bool ok = false;
    const double value = QLocale::c().toDouble(plain.endsWith(u'.') ? plain + u'0' : plain, &ok);
    fuzzCheck(ok, "the text does not parse as a number");
    fuzzCheck(value == edit.Value(), "the text does not read back as Value()");
}

void key(TNumEdit* e, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(e, k, m); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_numedit";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    window = new QWidget;
    window->resize(200, 40);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        std::fprintf(stderr, "the window did not become active\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 512)
        return 0;
    QLocale::setDefault(data[0] & 0x80 ? QLocale(QLocale::Portuguese, QLocale::Brazil) : QLocale::c());
    auto edit = std::make_unique<TNumEdit>(window);
    edit->setGeometry(0, 0, 160, 30);
    edit->show();
    edit->SetDecimals(data[0] % 4);
    const size_t textLength = std::min<size_t>(data[1] % 16, size - 2);
    edit->setText(textOf(data + 2, textLength));
    edit->setFocus();   // entering the field rewrites the text as its value
    checkWellFormed(*edit);

    for (size_t i = 2 + textLength; i < size; ++i) {
        const uint8_t op = data[i] % 30;
        if (qEnvironmentVariableIsSet("FUZZ_TRACE"))
            std::fprintf(stderr, "op %d\n", op);
        if (op < 10) {
            QTest::keyClick(edit.get(), char('0' + op));
        } else if (op < 14) {
            QTest::keyClick(edit.get(), ",.-a"[op - 10]);
        } else {
            switch (op) {
            case 14: key(edit.get(), Qt::Key_Backspace); break;
            case 15: key(edit.get(), Qt::Key_Delete); break;
            case 16: key(edit.get(), Qt::Key_Home); break;
            case 17: key(edit.get(), Qt::Key_End); break;
            case 18: key(edit.get(), Qt::Key_Left); break;
            case 19: key(edit.get(), Qt::Key_Right); break;
            case 20: key(edit.get(), Qt::Key_Left, Qt::ShiftModifier); break;
            case 21: key(edit.get(), Qt::Key_Right, Qt::ShiftModifier); break;
            case 22: key(edit.get(), Qt::Key_Home, Qt::ShiftModifier); break;
            case 23: key(edit.get(), Qt::Key_End, Qt::ShiftModifier); break;
            case 24: edit->selectAll(); break;
            case 25: key(edit.get(), Qt::Key_C, Qt::ControlModifier); break;
            case 26: key(edit.get(), Qt::Key_X, Qt::ControlModifier); break;
            case 27: {   // a paste of the next bytes' text
                const size_t n = i + 1 < size ? std::min<size_t>(data[i + 1] % 8, size - i - 2) : 0;
                QGuiApplication::clipboard()->setText(textOf(data + i + 2, n));
                i += n + 1;
                key(edit.get(), Qt::Key_V, Qt::ControlModifier);
                break;
            }
            case 28: key(edit.get(), Qt::Key_Z, Qt::ControlModifier); break;
            default: key(edit.get(), Qt::Key_Return); break;
            }
        }
        checkWellFormed(*edit);
    }
    return 0;
}
