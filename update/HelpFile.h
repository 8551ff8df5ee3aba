#pragma once

#include <QString>

// Which window opens a downloaded help file. Only the three known endings
// count (in any letter case); a name such as "x.pdf.exe" is Unsupported.
class HelpFile {
public:
    enum Kind { Unsupported, Pdf, Video, Animation };
    static Kind kindOf(const QString& fileName);
};
