#pragma once

#include <QString>
#include <QThread>

#include <chrono>
#include <optional>

class TForm1;

// Where the update check asks and how long and how much it may take. The window holds it
// and the starter hands it to the checker.
struct UpdateSite {
    struct Limits {
        std::chrono::milliseconds inactivity{30'000};
        std::chrono::milliseconds overall{60'000};
        qsizetype maxBody = qsizetype(1024) * 1024;
    };

    QString base; // the page's name is appended directly, without a separator
    Limits limits;
};

// Main thread, defined by the window: offers the new version and, on Yes, opens its
// download in the user's browser. Answers No at once while the program is stopping.
void AskForUpdate();

// Asks the update site, once, whether a newer version exists, on a thread of its own; asks
// the user on the main thread when it does. Starts at once and deletes itself when done.
class TChkVer final : public QThread
{
    Q_OBJECT

public:
    TChkVer(const QString &version, const QString &page, TForm1 *form, const UpdateSite &site);

    QString FVersion;
    QString FPage;
    TForm1 *FForm;

protected:
    void run() override;
    void Execute();

private:
    // The page's body, or nothing on any failure.
    std::optional<QByteArray> fetchPage();
    void NotifyNewVersion();

    const UpdateSite m_site;
};
