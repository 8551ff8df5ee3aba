/*
 * Declares a name-keyed table of commands, each with a usage line, a summary and a handler.
 * Registrar objects at namespace scope fill it during static initialisation.
 */
#pragma once

#include <QString>

#include <functional>
#include <map>

class CliContext;

// Commands register themselves from their own source files.
class CliRegistry {
public:
    using Handler = std::function<int(CliContext&)>;
    struct Entry {
        QString usage;
        QString summary;
        Handler handler;
    };
    static std::map<QString, Entry>& commands();

    struct Registrar {
        Registrar(const QString& name, const QString& usage, const QString& summary, Handler h) {
            // A later registration under the same name replaces the earlier entry. std::map keeps
            // the names sorted.
            commands()[name] = Entry{usage, summary, std::move(h)};
        }
    };
};
