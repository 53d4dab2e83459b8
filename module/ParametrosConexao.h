#pragma once
// The host's connection parameter text: NAME=VALUE lines in the ANSI code page.

#include <QString>
#include <QStringList>

namespace conexao {

// Decodes the text and splits it at CR, LF or CR LF.
QStringList linhasParametros(const char* ansiText);

// The value of the first line whose name equals the key regardless of letter
// case (no trimming: "KEY =x" does not match "KEY"); everything after the
// first "=". Empty when no line has the key.
QString valorParametro(const QStringList& linhas, const QString& chave);

} // namespace conexao
