#pragma once

#include <QJsonObject>
#include <QString>

class VirtualStateReader;
class VirtualTransmitter;
struct VirtualCommand;

// One area of the transmitter's behaviour (identity, flash, receiver, model
// memory). Modules are asked in turn for every command; each owns a part of
// the state file.
class VirtualModule {
public:
    virtual ~VirtualModule() = default;
    // Returns true when the module answered (or deliberately swallowed) the command.
    virtual bool handle(VirtualTransmitter& tx, const VirtualCommand& command) = 0;
    // Reads its members from the state file's root object; missing members
    // keep their defaults, a bad one is recorded in the reader.
    virtual void load(const VirtualStateReader& root) = 0;
    virtual void save(QJsonObject& root) const = 0;
    virtual void reset() = 0;
};
