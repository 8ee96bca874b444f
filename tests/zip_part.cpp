// Prints one part of a zip file to stdout: zip_part FILE PART. Exits 1 when the file is not
// a zip or has no such part. A program of its own because QuaZip and libxlsxwriter both
// carry minizip's symbols, in two forms that cannot share one process.
#include <QCoreApplication>
#include <QFile>

#include <quazip.h>
#include <quazipfile.h>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3)
        return 2;
    QuaZip zip(arguments[1]);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(arguments[2]))
        return 1;
    QuaZipFile part(&zip);
    if (!part.open(QIODevice::ReadOnly))
        return 1;
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    return out.write(part.readAll()) >= 0 && out.flush() ? 0 : 1;
}
