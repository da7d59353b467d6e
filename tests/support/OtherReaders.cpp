/*
 * Runs outside programs that read back the files the tests write, and returns their standard
 * output as text. A null result means the program could not start, timed out, crashed or exited
 * with a non-zero code. RunPython and HasPythonModule go through RunProgram with a fixed
 * interpreter. OfficeConvert runs the office converter headless and returns the path of the
 * converted file.
 */
#include "OtherReaders.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

QString RunProgram(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // kill followed by a wait ensures no child process outlives the QProcess after a timeout
        // or failure.
        p.kill();
        p.waitForFinished();
        return {};
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // A successful run with no output must still differ from a failure, so a null result becomes
    // an empty, non-null text.
    return out.isNull() ? QStringLiteral("") : out;
}

QString RunPython(const QString& script, const QStringList& arguments)
{
    return RunProgram(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments);
}

bool HasPythonModule(const QString& module)
{
    // The module is present exactly when a script that only imports it succeeds.
    return !RunPython(QStringLiteral("import %1").arg(module)).isNull();
}

QString OfficeConvert(const QString& file, const QString& target, const QString& extension, const QString& folder)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return {};
    // The -env option takes the profile folder as a file URL, hence the QUrl conversion.
    const QString profile = QDir(folder).filePath(QStringLiteral("office-profile"));
    const QString out = RunProgram(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                                             QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                             QStringLiteral("--convert-to"), target, QStringLiteral("--outdir"), folder, file});
    // The converter names its output after the input's complete base name plus the new extension.
    // A missing output file counts as failure even when the run exited cleanly.
    const QString converted = QDir(folder).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') + extension);
    return out.isNull() || !QFileInfo::exists(converted) ? QString() : converted;
}
