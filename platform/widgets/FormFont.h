#pragma once
// The face the forms were drawn in.

#include <QFont>

namespace widgets {

// "MS Sans Serif" at 11 pixels. Where that face is missing, an Arial-metric
// one (Liberation Sans) keeps captions within the boxes they were laid out
// for; the system's default sans face is wider and cuts them.
QFont formFont(bool bold = false);

} // namespace widgets
