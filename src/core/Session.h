#pragma once

#include <QLockFile>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace tarvique {

// The window's boxes kept between two runs of the program, in a session folder of their
// own: one file per part, each written whole or not at all, so a part that did not change
// is not written again and a crash loses at most the part being written.
//
// Every file is one header line, then its text as UTF-8:
//   TARVIQUE-SESSION 1 <part> <bytes of text> <SHA-1 of the text, 40 hex digits>\n
// A file is read only when it is no larger than kMaxSessionTextBytes plus its header, its
// header names its part, the byte count is exactly what follows the header, the checksum
// matches and the text is valid UTF-8; anything else is damaged.
// The project part holds the open project as openProjectText() writes it (core/ProjectFile.h),
// empty while none is open. The mixer part holds the 多列组合 window's groups, patterns and
// filters as mixerText() writes them (core/MixerState.h).
enum class SessionPart { MainKeyword, Keywords, List, View, Project, Mixer };
inline constexpr SessionPart kSessionParts[] = {SessionPart::MainKeyword, SessionPart::Keywords,
                                                SessionPart::List,        SessionPart::View,
                                                SessionPart::Project,     SessionPart::Mixer};

// The largest text a part keeps, in UTF-8 bytes: well above any list the window can show.
inline constexpr qint64 kMaxSessionTextBytes = 1LL << 30;

// $XDG_DATA_HOME/Tarvique/session (~/.local/share/Tarvique/session).
QString defaultSessionFolder();
// "main-keyword.session", "keywords.session", "list.session", "view.session",
// "project.session", "mixer.session".
QString sessionFileName(SessionPart part);

enum class SessionRead { Read, Missing, Unreadable, TooLarge, NotASession, Truncated, Corrupt };
struct SessionText {
    SessionRead outcome = SessionRead::Missing;
    QString text;
};
// Reads no more than the header before the size and the header are found sound.
SessionText readSessionPart(const QString &folder, SessionPart part);

enum class SessionWrite { Written, TooLarge, Failed };
// Writes the part's file through a temporary file renamed over the old one, checking every
// write. A text above the limit is not kept at all: its old file goes, so an older text
// never comes back in its place. Safe to call from any thread.
SessionWrite writeSessionPart(const QString &folder, SessionPart part, const QString &text);

// Renames a damaged part's file to a free name beside it, "list.session.damaged" (or
// "list.session.2.damaged", ...); returns that name, or an empty string when it could not.
QString keepAsDamaged(const QString &folder, SessionPart part);

enum class SessionClaim { Claimed, InUse, Unwritable };
// The session folder belongs to one program at a time: makes the folder and takes its lock
// file, which the lock's destruction releases. A lock left by a program that no longer
// runs is taken over; a running one's lock is never taken however old.
struct SessionLock {
    SessionClaim claim = SessionClaim::Unwritable;
    std::unique_ptr<QLockFile> lock;
};
SessionLock claimSessionFolder(const QString &folder);

// Where a box's cursor and view were: the cursor's position and the other end of its
// selection (the same without one), in characters; the scroll bars' values.
struct BoxView {
    qint64 anchor = 0;
    qint64 position = 0;
    int vertical = 0;
    int horizontal = 0;

    bool operator==(const BoxView &) const = default;
};

struct SessionView {
    BoxView mainKeyword;
    BoxView keywords;
    BoxView list;

    bool operator==(const SessionView &) const = default;
};

// The view part's text: a line per box, "main-keyword 3 7 0 0" and so on.
QString viewText(const SessionView &view);
std::optional<SessionView> viewFromText(QStringView text);

} // namespace tarvique
