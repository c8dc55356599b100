#pragma once
// A Windows icon file holding one picture per size, each stored as PNG (as the icon format allows
// since Windows Vista; the resource compiler copies the entries as they are).

#include <QImage>
#include <QString>

#include <vector>

bool SaveIconFile(const std::vector<QImage>& sizes, const QString& path);
