// Prints every statement the module can send, in the Oracle text it sends,
// each followed by a line holding only ";;", for a check against Oracle's
// grammar (the search statements as built for company 1 and 05/03/2026).

#include "reports/camara_resfriamento/Statements.h"

#include <cstdio>

int main()
{
    for (const camara::sql::Named& s : camara::sql::todas())
        std::printf("-- %s\n%s\n;;\n", s.name.toUtf8().constData(), s.text.toUtf8().constData());
    return 0;
}
