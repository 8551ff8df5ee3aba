/*
 * The table is a function-local static, so registrars in any file can fill it safely during static
 * initialisation.
 */
#include "cli/CliRegistry.h"

std::map<QString, CliRegistry::Entry>& CliRegistry::commands() {
    static std::map<QString, Entry> map;
    return map;
}
