#pragma once
// Names of ranchers, farms and towns of the cattle regions the demo plants buy from.

#include <QRandomGenerator>
#include <QString>

namespace embedded::demo::names {

struct Place { QString city; QString uf; };

QString rancher(QRandomGenerator& g);
QString farm(QRandomGenerator& g);
Place place(QRandomGenerator& g);

} // namespace embedded::demo::names
