/*
 * Switches the interface language by swapping one global translator kept in this file and
 * mirroring the choice in DataManager's english flag.
 */
#include "ui/UiLanguage.h"

#include "data/DataManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

namespace {
QTranslator* g_translator = nullptr;
}

void UiLanguage::setEnglish(bool english) {
    // The old translator is removed before it is deleted, so repeated calls never leave two
    // installed.
    if (g_translator) {
        QCoreApplication::removeTranslator(g_translator);
        delete g_translator;
        g_translator = nullptr;
    }
    DataManager::instance()->english = english;
    if (!english)
        return;
    g_translator = new QTranslator;
    if (!g_translator->load(QStringLiteral(":/en.qm")))
        qWarning() << "English translation missing";
    QCoreApplication::installTranslator(g_translator);
}

bool UiLanguage::isEnglish() { return DataManager::instance()->english; }

QTranslator* UiLanguage::installed() { return g_translator; }
