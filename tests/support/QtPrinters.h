/*
 * GoogleTest uses PrintTo, when it finds one, to show values in failure messages, and operator<<
 * for streamed text; a QStringList of a and b shows as "a", "b".
 */
#pragma once
// Lets GoogleTest print Qt values in its failure messages.

#include <QPoint>
#include <QString>
#include <QStringList>

#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '"' << l.join(QStringLiteral("\", \"")).toStdString() << '"';
}
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
