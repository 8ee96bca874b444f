#pragma once

#include "Addresses.h"

#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QUrl>

#include <optional>

class QWidget;

namespace testsupport {

// Before the application object: the program's own process settings, and a settings
// folder and a data folder (where the window keeps its boxes) of the test program's own.
void prepareProcess();
// After it: the program's own look, as the entry sets it.
void prepareApplication();

// Addresses that lead nowhere: a refused port for the update check, blank ad pages.
tarvique::Addresses quietAddresses();

// Whether the program of that process id has started its web engine, which runs in
// processes of its own, children of the program's.
bool webEngineStarted(qint64 pid);

// Types text as a user would: each line committed through the input method (so Chinese
// works like an IME), Return between lines.
void typeText(QWidget *widget, const QString &text);

// Clears these environment variables for a test and puts them back as they were after it.
class EnvironmentGuard
{
public:
    explicit EnvironmentGuard(const QByteArrayList &names);
    ~EnvironmentGuard();
    EnvironmentGuard(const EnvironmentGuard &) = delete;
    EnvironmentGuard &operator=(const EnvironmentGuard &) = delete;

private:
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_saved;
};

// Records every address the program hands to the user's browser.
class BrowserRecorder : public QObject
{
    Q_OBJECT

public:
    BrowserRecorder();
    ~BrowserRecorder() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url);
};

} // namespace testsupport
