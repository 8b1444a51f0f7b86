// SPDX-License-Identifier: GPL-3.0-or-later
#include "printers.h"
#include "project/inifile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace vtm {
namespace {

// Test texts are written with '\n' and turned into the CRLF lines of platform files. Input that
// already holds "\r\n" would become "\r\r\n".
QByteArray crlf(const char *lines)
{
    return QByteArray(lines).replace("\n", "\r\n");
}

// Parses into a fresh IniFile, so each case starts without state left over from another.
IniFile parsed(const QByteArray &bytes)
{
    IniFile ini;
    ini.parse(bytes);
    return ini;
}

// The expected rules: section and key names match regardless of case and surrounding blanks, and
// values are trimmed unless enclosed in matching quotes. Everything after the first '=' is the
// value. A repeated key or section counts only in its first copy, and lines starting with ';',
// lacking '=' or having an empty key are skipped. A key above the first section cannot be reached
// with an empty section name.
TEST(IniFile, ReadsValuesByThePlatformRules)
{
    const QByteArray file = crlf("top=before any section\n"
                                 "[Settings]\n"
                                 "txtTitle=Urlaub\n"
                                 "  Spaced Key  =   spaced value  \n"
                                 "empty=\n"
                                 "blank=    \n"
                                 "twice=first\n"
                                 "TWICE=second\n"
                                 "eq=a=b=c\n"
                                 ";comment=not a key\n"
                                 "no equals sign\n"
                                 "=no key\n"
                                 "dq=\"  kept blanks \"\n"
                                 "sq='quoted'\n"
                                 "half=\"open\n"
                                 "mixed=\"a'\n"
                                 "[ Other ]\n"
                                 "x=other\n"
                                 "[settings]\n"
                                 "txtTitle=second section\n"
                                 "late=only in second copy\n");
    const IniFile ini = parsed(file);
    const struct {
        const char *section;
        const char *key;
        const char *expected;
    } cases[] = {
        {"Settings", "txtTitle", "Urlaub"},
        {"SETTINGS", "TXTTITLE", "Urlaub"},
        {" Settings ", " txtTitle ", "Urlaub"},
        {"Settings", "spaced key", "spaced value"},
        {"Settings", "empty", ""},
        {"Settings", "blank", ""},
        {"Settings", "twice", "first"},
        {"Settings", "eq", "a=b=c"},
        {"Settings", ";comment", "DEFAULT"},
        {"Settings", "no equals sign", "DEFAULT"},
        {"Settings", "dq", "  kept blanks "},
        {"Settings", "sq", "quoted"},
        {"Settings", "half", "\"open"},
        {"Settings", "mixed", "\"a'"},
        {"Settings", "late", "DEFAULT"}, // the first copy of a section is the one read
        {"Settings", "missing", "DEFAULT"},
        {"Other", "x", "other"},
        {"Missing", "x", "DEFAULT"},
        {"", "top", "DEFAULT"},
        {"Settings", "", "DEFAULT"},
        {"   ", "txtTitle", "DEFAULT"},
        {"Settings", "  ", "DEFAULT"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(
            ini.value(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("DEFAULT")),
            QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }
}

// Lengths around 1024 check that no fixed-size line buffer cuts a value.
TEST(IniFile, ReadsLongValuesWhole)
{
    for (const int length : {1023, 1024, 2000, 100000}) {
        const QByteArray value(length, 'x');
        const IniFile ini = parsed("[GfxFiles]\r\nFileDesc1=" + value + "\r\n");
        EXPECT_EQ(ini.value(QStringLiteral("GfxFiles"), QStringLiteral("FileDesc1")).size(), length);
    }
}

// An empty or blank path and a file that does not exist are all expected to give the default back
// instead of an error.
TEST(IniFile, EmptyPathReadsNothing)
{
    EXPECT_EQ(
        readIniValue(QString(), QStringLiteral("Settings"), QStringLiteral("optDialog"), QStringLiteral("0")),
        QStringLiteral("0"));
    EXPECT_EQ(readIniValue(QStringLiteral("  "), QStringLiteral("Settings"), QStringLiteral("optDialog"),
                           QStringLiteral("0")),
              QStringLiteral("0"));
    const test::TempProgramFolder folder;
    EXPECT_EQ(readIniValue(folder.file(QStringLiteral("missing.vtmini")), QStringLiteral("Settings"),
                           QStringLiteral("optDialog"), QStringLiteral("2")),
              QStringLiteral("2"));
}

// Edits made in memory and the exact bytes they give.
TEST(IniFile, EditsKeepTheRestOfTheFile)
{
    // Holds a comment line, a blank line, a second copy [gfxfiles] of a section, and spaces around
    // '=', which every edit below must leave in place unless it touches them.
    const QByteArray original = crlf("; made by hand\n"
                                     "[Settings]\n"
                                     "txtTitle = Alt\n"
                                     "unknownKey=stays\n"
                                     "\n"
                                     "[GfxFiles]\n"
                                     "Count=1\n"
                                     "FileName1=a.jpg\n"
                                     "[gfxfiles]\n"
                                     "Count=7\n"
                                     "[FTP]\n"
                                     "Server=ftp.example.org\n");
    const struct {
        const char *name;
        std::function<void(IniFile &)> edit;
        QByteArray expected;
    } cases[] = {
        {"nothing", [](IniFile &) {}, original},
        {"replace in place, key spelling kept",
         [](IniFile &ini) {
             // The key keeps its spelling from the file, txtTitle, but the rewritten line loses
             // the spaces around '='.
             ini.setValue(QStringLiteral("SETTINGS"), QStringLiteral("TXTTITLE"), QStringLiteral("Neu"));
         },
         crlf("; made by "
              "hand\n[Settings]\ntxtTitle=Neu\nunknownKey=stays\n\n[GfxFiles]\nCount=1\nFileName1=a.jpg\n"
              "[gfxfiles]\nCount=7\n[FTP]\nServer=ftp.example.org\n")},
        {"new key at the end of its section, before the blank line",
         [](IniFile &ini) {
             // The new line goes after the section's last key line, so the blank separator line
             // stays between sections.
             ini.setValue(QStringLiteral("Settings"), QStringLiteral("chkGFX"), QStringLiteral("1"));
         },
         crlf(
             "; made by hand\n[Settings]\ntxtTitle = Alt\nunknownKey=stays\nchkGFX=1\n\n[GfxFiles]\nCount=1\n"
             "FileName1=a.jpg\n[gfxfiles]\nCount=7\n[FTP]\nServer=ftp.example.org\n")},
        {"new section at the end of the file",
         [](IniFile &ini) {
             ini.setValue(QStringLiteral("JavaScript"), QStringLiteral("PosX"), QStringLiteral("5"));
         },
         original + crlf("[JavaScript]\nPosX=5\n")},
        {"removing a section removes every copy",
         [](IniFile &ini) { ini.removeSection(QStringLiteral("GFXFILES")); },
         crlf("; made by hand\n[Settings]\ntxtTitle = "
              "Alt\nunknownKey=stays\n\n[FTP]\nServer=ftp.example.org\n")},
        {"clearing a section keeps its place",
         [](IniFile &ini) {
             // Clearing empties the first copy and drops the later [gfxfiles] copy with its
             // Count=7; the header keeps its spelling from the file.
             ini.clearSection(QStringLiteral("gfxFiles"));
             ini.setValue(QStringLiteral("GfxFiles"), QStringLiteral("Count"), QStringLiteral("0"));
         },
         crlf("; made by hand\n[Settings]\ntxtTitle = Alt\nunknownKey=stays\n\n[GfxFiles]\nCount=0\n"
              "[FTP]\nServer=ftp.example.org\n")},
        {"removing a missing section changes nothing",
         [](IniFile &ini) { ini.removeSection(QStringLiteral("Nowhere")); }, original},
        {"a value with line breaks stays one line",
         [](IniFile &ini) {
             // Each CR and each LF becomes one space, so "\r\n" turns into two spaces and "\n"
             // into one: "a  b c".
             ini.setValue(QStringLiteral("FTP"), QStringLiteral("Server"), QStringLiteral("a\r\nb\nc"));
         },
         crlf("; made by hand\n[Settings]\ntxtTitle = Alt\nunknownKey=stays\n\n[GfxFiles]\nCount=1\n"
              "FileName1=a.jpg\n[gfxfiles]\nCount=7\n[FTP]\nServer=a  b c\n")},
        {"blank names are ignored",
         [](IniFile &ini) {
             ini.setValue(QStringLiteral(" "), QStringLiteral("k"), QStringLiteral("v"));
             ini.setValue(QStringLiteral("Settings"), QString(), QStringLiteral("v"));
         },
         original},
    };
    // Every case edits its own fresh parse of original, so the cases do not affect one another.
    for (const auto &c : cases) {
        IniFile ini = parsed(original);
        c.edit(ini);
        EXPECT_EQ(ini.toBytes(), c.expected) << c.name;
    }
}

TEST(IniFile, EveryTextReadsBackAsWritten)
{
    // Texts that survive only if setValue writes them so that parsing gives them back unchanged:
    // leading and trailing blanks, quotes at either end, blank-only values, and text that looks
    // like a section header or holds '=' and ';'.
    const QString texts[] = {
        QStringLiteral("plain"),       QStringLiteral(""),        QStringLiteral("  leading"),
        QStringLiteral("trailing\t "), QStringLiteral("   "),     QStringLiteral("\"quoted\""),
        QStringLiteral("'single'"),    QStringLiteral("\""),      QStringLiteral("\"\""),
        QStringLiteral("a=b;c[d]"),    QStringLiteral("Grüße €"), QStringLiteral("[Settings]"),
        QStringLiteral(" \"both\" "),  QStringLiteral("x\"y\"z"),
    };
    IniFile ini;
    for (int i = 0; i < int(std::size(texts)); ++i)
        ini.setValue(QStringLiteral("S"), QStringLiteral("k%1").arg(i), texts[i]);
    const IniFile again = parsed(ini.toBytes());
    for (int i = 0; i < int(std::size(texts)); ++i)
        EXPECT_EQ(again.value(QStringLiteral("S"), QStringLiteral("k%1").arg(i), QStringLiteral("DEFAULT")),
                  texts[i])
            << qPrintable(texts[i]);
}

// Content that is not valid UTF-8 is expected to be read as Windows-1252, and readAsWindows1252()
// reports that. An unassigned code-page byte becomes the control character of the same number. A
// UTF-8 sequence cut at the end is dropped, and the trailing blank is then trimmed.
TEST(IniFile, ReadsWindows1252AndWritesUtf8)
{
    const struct {
        const char *name;
        QByteArray bytes;
        const char *title;
        bool windows1252;
    } cases[] = {
        {"old platform", "[Settings]\r\ntxtTitle=Gr\xFC\xDF\x65 \x80 \x84Z\x93\r\n", "Grüße € „Z“", true},
        {"utf-8", "[Settings]\r\ntxtTitle=Grüße €\r\n", "Grüße €", false},
        {"utf-8 with byte order mark", "\xEF\xBB\xBF[Settings]\r\ntxtTitle=Grüße\r\n", "Grüße", false},
        {"utf-8 cut inside the last character", "[Settings]\r\ntxtTitle=Grüße \xE2\x82", "Grüße", false},
        {"unassigned byte of the code page", "[Settings]\r\ntxtTitle=a\x81z\r\n", "a\xC2\x81z", true},
        {"line feeds only", "[Settings]\ntxtTitle=x\n", "x", false},
        {"no line end at the end", "[Settings]\r\ntxtTitle=x", "x", false},
    };
    for (const auto &c : cases) {
        const IniFile ini = parsed(c.bytes);
        EXPECT_EQ(ini.value(QStringLiteral("Settings"), QStringLiteral("txtTitle")),
                  QString::fromUtf8(c.title))
            << c.name;
        EXPECT_EQ(ini.readAsWindows1252(), c.windows1252) << c.name;
        // toBytes() writes UTF-8, so reading its output back must never fall to the code page
        // again.
        const IniFile again = parsed(ini.toBytes());
        EXPECT_FALSE(again.readAsWindows1252()) << c.name;
        EXPECT_EQ(again.value(QStringLiteral("Settings"), QStringLiteral("txtTitle")),
                  QString::fromUtf8(c.title))
            << c.name;
        // Every written line, the last one included, ends in CRLF, and no bare LF is left after
        // the CRLFs are removed.
        EXPECT_TRUE(ini.toBytes().endsWith("\r\n")) << c.name;
        EXPECT_FALSE(QByteArray(ini.toBytes()).replace("\r\n", "").contains('\n')) << c.name;
    }
}

TEST(IniFile, SaveCreatesTheFileAndLoadReadsIt)
{
    const test::TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("neu/projekt.vtmini"));
    IniFile ini;
    // Loading a path that does not exist yet succeeds with an empty file, and save() then creates
    // the missing folder "neu".
    ASSERT_TRUE(ini.load(path));
    ini.setValue(QStringLiteral("Settings"), QStringLiteral("txtTitle"), QStringLiteral("Ä"));
    QString error;
    ASSERT_TRUE(ini.save(path, &error)) << qPrintable(error);
    // The exact bytes: only what was set, in UTF-8, with CRLF line ends.
    EXPECT_EQ(test::readFile(path), QByteArray("[Settings]\r\ntxtTitle=Ä\r\n"));
    IniFile again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.value(QStringLiteral("settings"), QStringLiteral("TXTTITLE")), QStringLiteral("Ä"));
}

TEST(IniFile, RefusesWhatIsNoFile)
{
    const test::TempProgramFolder folder;
    IniFile ini;
    QString error;
    // A folder is refused, and the error message names the path.
    EXPECT_FALSE(ini.load(folder.path(), &error));
    EXPECT_TRUE(error.contains(folder.path())) << qPrintable(error);
    EXPECT_FALSE(ini.load(QStringLiteral("/dev/zero"), &error)); // would never end if read
    EXPECT_TRUE(error.contains(QStringLiteral("/dev/zero"))) << qPrintable(error);
    // Nothing from the failed loads is left behind in ini.
    EXPECT_TRUE(ini.keys(QStringLiteral("Settings")).isEmpty());
}

// Damaged files of every kind load without a crash or a hang; what can be read is read.
TEST(IniFile, LoadsDamagedFiles)
{
    const test::TempProgramFolder folder;
    // One MiB of random bytes from a fixed seed, so a failure can be repeated.
    QByteArray binary(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(4711);
    for (auto &b : binary)
        b = char(random.bounded(256));
    // Many keys, a section now and then, a value of 20 MB and binary bytes at the end.
    QByteArray big =
        "[Settings]\r\ntxtTitle=big\r\n[GfxFiles]\r\nFileDesc1=" + QByteArray(20 << 20, 'd') + "\r\n";
    // Adds key lines until the text passes 50 MiB, with a new section header every 1000 keys,
    // starting at n = 2 after FileDesc1.
    for (int n = 2; big.size() < 50 << 20; ++n) {
        big += "FileName" + QByteArray::number(n) + "=bild" + QByteArray::number(n) + ".jpg\r\n";
        if (n % 1000 == 0)
            big += "[Section" + QByteArray::number(n) + "]\r\n";
    }
    big += binary;
    const struct {
        const char *name;
        QByteArray bytes;
        const char *title;
    } cases[] = {
        {"binary", binary, nullptr},
        {"binary after a valid start", "[Settings]\r\ntxtTitle=ok\r\n" + binary, "ok"},
        {"nul bytes", QByteArray("[Settings]\r\ntxtTitle=a\0b\r\n", 25), nullptr},
        {"cut in a section name", "[Settings]\r\ntxtTitle=ok\r\n[GfxFi", "ok"},
        {"only a bracket", "[", nullptr},
        {"50 MB", big, "big"},
    };
    // Every case overwrites the same file, so each load sees only that case's bytes.
    for (const auto &c : cases) {
        const QString path = folder.file(QStringLiteral("damaged.vtmini"));
        ASSERT_TRUE(test::writeFile(path, c.bytes));
        IniFile ini;
        ASSERT_TRUE(ini.load(path)) << c.name;
        if (c.title) {
            EXPECT_EQ(ini.value(QStringLiteral("Settings"), QStringLiteral("txtTitle")),
                      QString::fromUtf8(c.title))
                << c.name;
        }
        EXPECT_EQ(ini.value(QStringLiteral("Settings"), QStringLiteral("nowhere"), QStringLiteral("D")),
                  QStringLiteral("D"))
            << c.name;
        // Writing must work after any damaged load: the new title has to read back from toBytes().
        ini.setValue(QStringLiteral("Settings"), QStringLiteral("txtTitle"), QStringLiteral("neu"));
        IniFile again;
        again.parse(ini.toBytes());
        EXPECT_EQ(again.value(QStringLiteral("Settings"), QStringLiteral("txtTitle")), QStringLiteral("neu"))
            << c.name;
    }
}

// Random edits against a plain model of the rules: the first copy of a section and of a key
// counts, new keys and sections go to the end, removing takes every copy. Checks the index
// after inserts, removals and clears, and that the written file reads back the same.
TEST(IniFile, RandomEditsFollowTheRules)
{
    // Keeps repeated sections as separate entries in file order, just as the file does, so
    // first-copy rules can be checked.
    struct ModelSection {
        QString name;
        QList<std::pair<QString, QString>> keys;
    };
    const QString sectionNames[] = {QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("GfxFiles"),
                                    QStringLiteral("GFXFILES"), QStringLiteral("Ü")};
    const QString keyNames[] = {QStringLiteral("x"),         QStringLiteral("X"),
                                QStringLiteral("FileName1"), QStringLiteral("filename1"),
                                QStringLiteral("Count"),     QStringLiteral("ä")};
    const QString values[] = {QString(),
                              QStringLiteral("1"),
                              QStringLiteral(" b "),
                              QStringLiteral("\"q\""),
                              QStringLiteral("a=b"),
                              QStringLiteral("Grüße")};
    // Names compare regardless of case, like the lookups in IniFile.
    auto same = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };

    // A fixed seed makes each run take the same 40 rounds of 60 steps, so a failing step can be
    // repeated.
    QRandomGenerator random(2024);
    for (int round = 0; round < 40; ++round) {
        IniFile ini;
        // Starts with the duplicate sections [A] and [a] and the duplicate keys x and X, so the
        // first-copy rules matter from the first step.
        ini.parse("[A]\r\nx=1\r\nX=2\r\n[b]\r\ny=3\r\n[a]\r\nz=4\r\n");
        QList<ModelSection> model = {
            {QStringLiteral("A"),
             {{QStringLiteral("x"), QStringLiteral("1")}, {QStringLiteral("X"), QStringLiteral("2")}}},
            {QStringLiteral("b"), {{QStringLiteral("y"), QStringLiteral("3")}}},
            {QStringLiteral("a"), {{QStringLiteral("z"), QStringLiteral("4")}}}};
        auto firstSection = [&](const QString &name) {
            for (qsizetype i = 0; i < model.size(); ++i) {
                if (same(model[i].name, name))
                    return i;
            }
            return qsizetype(-1);
        };
        auto expected = [&](const QString &section, const QString &key) {
            const qsizetype si = firstSection(section);
            if (si >= 0) {
                for (const auto &[k, v] : model[si].keys) {
                    if (same(k, key))
                        return v;
                }
            }
            return QStringLiteral("DEFAULT");
        };
        auto check = [&](const IniFile &file, const char *when) {
            for (const QString &section : sectionNames) {
                // y and z are queried too, though no step sets them, to catch keys from the start
                // text that should have been cleared or removed.
                for (const QString &key :
                     {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"),
                      QStringLiteral("FileName1"), QStringLiteral("Count"), QStringLiteral("ä")})
                    ASSERT_EQ(file.value(section, key, QStringLiteral("DEFAULT")), expected(section, key))
                        << when << " round " << round << " " << qPrintable(section) << "/" << qPrintable(key);
            }
        };
        for (int step = 0; step < 60; ++step) {
            const QString section = sectionNames[random.bounded(int(std::size(sectionNames)))];
            // A value from 0 to 6 sets a key (7 in 10), 7 or 8 clears a section (2 in 10), and 9
            // removes one (1 in 10).
            const int op = random.bounded(10);
            if (op < 7) {
                const QString key = keyNames[random.bounded(int(std::size(keyNames)))];
                const QString value = values[random.bounded(int(std::size(values)))];
                ini.setValue(section, key, value);
                // Model of setValue: change the first matching key in the first matching section,
                // otherwise append the key there; a section that is not found is appended at the
                // end.
                qsizetype si = firstSection(section);
                if (si < 0) {
                    model.append({section, {}});
                    si = model.size() - 1;
                }
                bool found = false;
                for (auto &[k, v] : model[si].keys) {
                    if (same(k, key)) {
                        v = value;
                        found = true;
                        break;
                    }
                }
                if (!found)
                    model[si].keys.append({key, value});
            } else if (op < 9) {
                // Model of clearSection, as in the EditsKeepTheRestOfTheFile case: the first copy
                // is emptied but kept, and every later copy is dropped.
                ini.clearSection(section);
                const qsizetype si = firstSection(section);
                if (si >= 0) {
                    model[si].keys.clear();
                    // Walks from the end so that removeAt does not shift the entries still to be
                    // checked.
                    for (qsizetype i = model.size() - 1; i > si; --i) {
                        if (same(model[i].name, section))
                            model.removeAt(i);
                    }
                }
            } else {
                ini.removeSection(section);
                model.removeIf([&](const ModelSection &m) { return same(m.name, section); });
            }
            check(ini, "in memory");
        }
        IniFile again;
        // Checks that the written bytes give the same answers as the file in memory after all 60
        // steps.
        again.parse(ini.toBytes());
        check(again, "written");
    }
}

// Writing fails half way (the file size limit stands in for a full disk): the old file stays whole.
TEST(IniFile, FailedSaveLeavesTheOldFileWhole)
{
    const test::TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("projekt.vtmini"));
    const QByteArray old = "[Settings]\r\ntxtTitle=alt\r\n";
    ASSERT_TRUE(test::writeFile(path, old));
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    // A 64 KiB value makes the new file far larger than the 4096-byte limit set below.
    ini.setValue(QStringLiteral("GfxFiles"), QStringLiteral("FileDesc1"),
                 QString(64 * 1024, QLatin1Char('x')));

    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG, reported as "File too large",
    // instead of ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool saved = ini.save(path, &error);
    // The limit and the handler are restored before any check, so a failing expectation cannot
    // leave the test process limited.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(test::readFile(path), old);
    EXPECT_TRUE(error.contains(path)) << qPrintable(error);
    EXPECT_TRUE(error.contains(QStringLiteral("File too large"))) << qPrintable(error);
    // Only the original file remains, so a partly written copy has to be cleaned up after the
    // failure.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("projekt.vtmini")});
}

} // namespace
} // namespace vtm
