#pragma once

class QTranslator;

// The interface language at run time: the English translation (":/en.qm")
// installed or removed, and the store's language flag set to match.
class UiLanguage {
public:
    // Installs (true) or removes (false) the English translation.
    static void setEnglish(bool english);
    static bool isEnglish();
    // The translation currently installed (nullptr for Chinese).
    static QTranslator* installed();
};
