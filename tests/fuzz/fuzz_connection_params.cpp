// The host's connection parameter text (NAME=VALUE lines in the ANSI code
// page): any bytes give lines without line breaks, reading the lines back
// from their own text gives them again, and a value found belongs to a line
// that names the key.
#include "FuzzCheck.h"
#include "module/ParametrosConexao.h"
#include "platform/app/Ansi.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);   // the host's text ends at a NUL
    const QStringList lines = conexao::linhasParametros(text.c_str());
    for (const QString& l : lines)
        fuzzCheck(!l.contains(u'\r') && !l.contains(u'\n'), "a line holds a line break");

    const QString written = lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\n");
    const QByteArray again = app::toAnsi(written);
    if (app::fromAnsi(again) == written && !again.contains('\0'))
        fuzzCheck(conexao::linhasParametros(again.constData()) == lines, "the lines do not read back from their own text");

    QStringList keys{QStringLiteral("SERVER NAME"), QStringLiteral("USER NAME"), QStringLiteral("PASSWORD"),
                     QStringLiteral("DEFAULT COMPANY")};
    for (const QString& l : lines.mid(0, 8))
        keys << l.section(u'=', 0, 0);
    for (const QString& key : keys) {
        const QString value = conexao::valorParametro(lines, key);
        if (value.isEmpty())
            continue;
        bool named = false;
        for (const QString& l : lines)
            named = named || (l.size() == key.size() + 1 + value.size() && l.startsWith(key, Qt::CaseInsensitive)
                              && l.at(key.size()) == u'=' && l.endsWith(value));
        fuzzCheck(named, "a value was found on no line naming its key");
    }
    return 0;
}
