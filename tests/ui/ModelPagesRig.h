#pragma once

#include "data/DataManager.h"
#include "model/ModelFile.h"
#include "tests/model/ModelTestRig.h"
#include "tests/support/VirtualLinkFixture.h"
#include "tests/ui/UiHarness.h"
#include "ui/FileChooser.h"
#include "virtualtx/VirtualModelMemory.h"

#include <QApplication>
#include <QTimer>

#include <functional>

// Answers the file dialogs from the test and records what was asked.
class ScriptedChooser : public FileChooser {
public:
    ScriptedChooser() { FileChooser::setInstance(this); }
    ~ScriptedChooser() override { FileChooser::setInstance(nullptr); }

    QString saveFileName(QWidget*, const QString& caption, const QString& suggested, const QString& filter) override {
        ++saveAsked;
        saveCaption = caption;
        saveSuggested = suggested;
        saveFilter = filter;
        return savePath;
    }
    QString openFileName(QWidget*, const QString& caption, const QString&, const QString& filter) override {
        ++openAsked;
        openCaption = caption;
        openFilter = filter;
        return openPath;
    }

    QString savePath;
    QString openPath;
    int saveAsked = 0;
    int openAsked = 0;
    QString saveCaption, saveSuggested, saveFilter, openCaption, openFilter;
};

// Runs `drive` once on the first modal dialog of type T that comes up (in
// whichever event loop is running then).
template <class T> class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::function<void(T*)> drive) : m_drive(std::move(drive)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || done)
                return;
            done = true;
            m_timer.stop();
            m_drive(dialog);
        });
        m_timer.start(5);
    }
    bool done = false;

private:
    QTimer m_timer;
    std::function<void(T*)> m_drive;
};

// A fresh data tree, the virtual transmitter on an open link (receiver
// off), scripted file dialogs and a watcher answering the tips with OK.
struct ModelPagesRig {
    explicit ModelPagesRig(quint16 productId = 0x8E00) {
        link.vt.setUsbIds(0x284E, productId);
        ModelTestRig::attach(link.vt);
        DataManager::instance()->currentDeviceName = QStringLiteral("KX-8");
    }
    VirtualModelMemory* memory() { return ModelTestRig::memory(link.vt); }
    QString path(const QString& name) const { return env.root() + QLatin1Char('/') + name; }

    // A model file of `count` models of this transmitter's length, each
    // filled with its own byte, named "FILE nn"; system data when asked.
    ModelFile makeFile(int count, quint32 productId, bool systemData = false) {
        ModelFile f;
        VirtualModelMemory* m = memory();
        f.productId = productId;
        f.layoutA = m->layoutA;
        f.layoutB = m->layoutB;
        f.layoutC = m->layoutC;
        for (int k = 0; k < count; ++k) {
            ModelFileRecord r;
            r.name = QStringLiteral("FILE %1").arg(k, 2, 10, QLatin1Char('0')).toLatin1();
            r.slot = quint32(k);
            r.nameLength = quint32(r.name.size());
            r.offset = quint32(k) * m->modelLength;
            r.length = m->modelLength;
            f.records.append(r);
            f.modelData += QByteArray(int(m->modelLength), char(0xA0 + k));
        }
        if (systemData)
            f.systemData = QByteArray(int(m->systemDataLength), char(0x5A));
        return f;
    }

    GuiTestEnvironment env;
    VirtualLinkFixture link;
    ScriptedChooser chooser;
    ModalWatcher watcher;
};
