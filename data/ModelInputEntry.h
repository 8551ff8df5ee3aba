#pragma once

#include <QString>
#include <QStringList>

// One line of the model-import compatibility table: a transmitter model and
// the models whose model files it accepts.
struct ModelInputEntry {
    QString key;
    QStringList values;
};
