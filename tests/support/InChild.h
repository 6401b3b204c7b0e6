#pragma once

// Work that may hang, run where a hang fails only its own row: in a child
// process, killed once the bound has passed (support/BoundedChild.h).

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>

#include "support/BoundedChild.h"

namespace OrvaneTest {

// Runs work in a child process and gives back in *answer what it returned.
// False, with why in *why, where the child did not end within the bound (it
// is then killed) or ended otherwise than by returning.
inline bool InChild(const std::function<QByteArray()>& work, QByteArray* answer, QString* why)
{
    std::string bytes;
    std::string reason;
    const bool ended = RunInBoundedChild([&] { return work().toStdString(); }, &bytes, &reason);
    *answer = QByteArray::fromStdString(bytes);
    if (!ended)
        *why = QString::fromStdString(reason);
    return ended;
}

} // namespace OrvaneTest
