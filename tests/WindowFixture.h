#pragma once

#include "ChkVerUnit.h"
#include "TestSupport.h"

#include <QPointer>
#include <QStringList>

class TForm1;

namespace testsupport {

class DialogScript;

// The program's window as the window tests use it, and what a user does with it.
class WindowFixture
{
public:
    WindowFixture() = default;
    ~WindowFixture() { close(); }
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    // Makes the window, not shown yet; it starts its update check at once, and without the
    // boxes an earlier window kept. From here on a layout binding that misses its handler,
    // which Qt only warns about, fails the test.
    TForm1 *create(const tarvique::Addresses &addresses = quietAddresses(),
                   const UpdateSite::Limits &updateLimits = {});
    // Ends the window as ending the program does and makes it anew with the boxes it kept,
    // as the program's next start; not shown yet.
    TForm1 *restart();
    // Makes the window and shows it, and waits until its ad panes have their pages; false
    // when it never appeared on the screen.
    bool open(const tarvique::Addresses &addresses = quietAddresses(),
              const UpdateSite::Limits &updateLimits = {});
    // Deletes the window, as ending the program does.
    void close();

    TForm1 *get() const { return m_window; }
    TForm1 *operator->() const { return m_window; }

    // Puts the keywords into their boxes at once, one a line (typeText types them).
    void enterKeywords(const QString &mainKeyword, const QStringList &keywords);
    // Clicks the buttons in turn: '1' to '4' the schemes, 'C' the clear button. A click
    // that starts a run is waited for before the next; false when a run did not end.
    bool clickButtons(const QString &sequence);
    // Clicks the export button and waits for an export written in the background; true when
    // the script answered every dialog it expected and no other opened.
    bool exportWith(const DialogScript &script);

private:
    TForm1 *make(const tarvique::Addresses &addresses, const UpdateSite::Limits &updateLimits);

    QPointer<TForm1> m_window;
    tarvique::Addresses m_addresses;
    UpdateSite::Limits m_updateLimits;
};

} // namespace testsupport
