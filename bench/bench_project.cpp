// Saving and opening a campaign project whose list holds 916,895 lines (scheme four on 70
// keywords), against writing and reading the same list as a plain UTF-8 file.
#include "Timing.h"
#include "core/PhraseGenerator.h"
#include "core/ProjectFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdio>

using namespace tarvique;

namespace {

Project projectOfList()
{
    QStringList keywords;
    for (int i = 0; i < 70; ++i)
        keywords.append(QStringLiteral("关键词%1").arg(i));
    Project project;
    project.name = QStringLiteral("客户A");
    project.mainKeyword = QStringLiteral("北京");
    project.keywords = keywords.join(u'\n');
    project.list = PhraseGenerator(project.mainKeyword, keywords, 4).buildAll();
    project.settings = {{QStringLiteral("export/format"), QStringLiteral("cn-bulk")},
                        {QStringLiteral("export/perAdgroup"), QStringLiteral("5000")}};
    return project;
}

} // namespace

int main()
{
    QTemporaryDir folder;
    const Project project = projectOfList();
    const QString path = folder.filePath(QStringLiteral("客户A.tvq"));
    const QString plain = folder.filePath(QStringLiteral("list.txt"));
    std::printf("a project of %lld lines (%lld characters)\n", qint64(project.list.count(u'\n')) + 1,
                qint64(project.list.size()));
    SaveResult saved{};
    const double save = secondsOf([&] { saved = writeProject(project, path); });
    const double plainSave = secondsOf([&] {
        QFile file(plain);
        file.open(QIODevice::WriteOnly);
        file.write(project.list.toUtf8());
    });
    ProjectReading read;
    const double open = secondsOf([&] { read = readProject(path); });
    const double plainOpen = secondsOf([&] {
        QFile file(plain);
        file.open(QIODevice::ReadOnly);
        const QString text = QStringDecoder(QStringConverter::Utf8)(file.readAll());
        Q_UNUSED(text);
    });
    if (saved.outcome != SaveResult::Saved || read.fault != ProjectFault::None
        || read.project->list != project.list) {
        std::printf("the project did not come back whole\n");
        return 1;
    }
    std::printf("file: %.1f MB (the list alone as UTF-8: %.1f MB)\n", double(QFileInfo(path).size()) / 1e6,
                double(QFileInfo(plain).size()) / 1e6);
    std::printf("plain UTF-8 list: write %.3f s, read %.3f s\n", plainSave, plainOpen);
    printTarget("save the project", save, 3, " s", Goal::AtMost, 2.0);
    printTarget("open the project", open, 3, " s", Goal::AtMost, 2.0);
    return 0;
}
