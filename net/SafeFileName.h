#pragma once

#include <QString>

// Local file names taken from URLs and catalogue values must stay bare names
// inside their directory: a hostile catalogue cannot write outside the data tree.
class SafeFileName {
public:
    // The text after the last "/" of a URL or path.
    static QString lastSegment(const QString& urlOrPath);
    // True for a plain file name: not empty, not "." or "..", no "/" or "\",
    // no drive letter or other ":", none of ? * < > | ", no control characters.
    static bool isSafe(const QString& name);
    // directory + name when the name is safe, else an empty string (logged).
    static QString join(const QString& directory, const QString& name);
};
