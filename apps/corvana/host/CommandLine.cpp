/*
 * Turns the process arguments into a CommandLine, or into one error message. ParseCommandLine
 * resets the result and handles help first. It then sends run and gui to ParseSessionOptions, and
 * play after taking its SEQUENCE. site goes to ParseSiteOptions, and export takes its two
 * positional arguments itself. ParseSessionOptions reads options one at a time through
 * OptionReader, records which were given, then checks exclusive and paired options, fills in
 * defaults and rejects duplicate workspace names. UsageText builds the help text for one command,
 * or for all of them.
 */
#include "corvana/CommandLine.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace corvana {
namespace {

// Defaults: the workspace for run and gui without --workspace, the workspace name for play without
// --name, and the folder used without --output.
const QString kDefaultWorkspace = QStringLiteral("Camera 1");
const QString kDefaultPlaybackWorkspace = QStringLiteral("Playback");
const QString kDefaultOutput = QStringLiteral("recordings");

// Reads the options of one command, one at a time.
class OptionReader {
public:
    // Keeps a reference to `arguments`, so the list must outlive the reader. `first` skips the
    // command, or for play also SEQUENCE.
    OptionReader(const QStringList& arguments, qsizetype first) : arguments_(arguments), next_(first) {}

    bool AtEnd() const { return next_ >= arguments_.size(); }
    // The next argument; an option with "=" is split into name and value.
    QString Take() {
        // Only "--" options are split at the first '=': "--frames=10" gives the name "--frames"
        // and the value "10", while "-h=1" stays whole. The earlier inline value is dropped first
        // so it cannot carry over.
        QString argument = arguments_[next_++];
        inlineValue_.reset();
        if (argument.startsWith(QLatin1String("--"))) {
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            if (equals > 0) {
                inlineValue_ = argument.mid(equals + 1);
                argument.truncate(equals);
            }
        }
        return argument;
    }
    // The value of option `name`: after "=", or the next argument.
    bool Value(const QString& name, QString* value, QString* error) {
        // An inline value is used even when empty: "--output=" yields "", which the caller
        // rejects.
        if (inlineValue_) {
            *value = *inlineValue_;
            inlineValue_.reset();
            return true;
        }
        if (AtEnd()) {
            *error = QStringLiteral("%1 needs a value").arg(name);
            return false;
        }
        *value = arguments_[next_++];
        return true;
    }
    // True when the option just taken carried a value it does not take.
    bool HasUnusedValue() const { return inlineValue_.has_value(); }

private:
    const QStringList& arguments_;
    qsizetype next_;
    std::optional<QString> inlineValue_;
};

// Accepts a base-10 whole number from 1 (or from 0 with allowZero) up to `max`. Example: "--pre 0"
// passes, "--post 0" fails with "from 1 to 1000000".
bool PositiveCount(const QString& name, const QString& text, uint64_t max, uint64_t* value, QString* error,
                   bool allowZero = false) {
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok);
    if (ok && number <= max && (allowZero || number > 0)) {
        *value = number;
        return true;
    }
    *error = QStringLiteral("%1 '%2' is not a whole number from %3 to %4")
                 .arg(name, text, QString::number(allowZero ? 0 : 1), QString::number(max));
    return false;
}

// Rejects zero, negatives, infinities and NaN; "0.5" passes.
bool PositiveSeconds(const QString& name, const QString& text, double* value, QString* error) {
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok && std::isfinite(number) && number > 0.0) {
        *value = number;
        return true;
    }
    *error = QStringLiteral("%1 '%2' is not a positive number of seconds").arg(name, text);
    return false;
}

// True for characters that would break a line or drive the terminal: C0 and C1 controls, DEL,
// and the Unicode line and paragraph separators.
bool IsControl(QChar c) {
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph;
}

// `text` with every control character written as an escape, for a message that stays one line.
QString Printable(const QString& text) {
    QString printable;
    for (const QChar c : text) {
        if (!IsControl(c))
            printable += c;
        else if (c == QLatin1Char('\n'))
            printable += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            printable += QLatin1String("\\t");
        else
            printable += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return printable;
}

// A workspace name is also a profile key, a folder name, the first part of script lines and part
// of every message about the workspace.
bool CheckWorkspaceName(const QString& name, QString* error) {
    // Built once and reused. Examples rejected: "a/b", "x,y", "*all", " Cam", "..".
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/,]"));
    if (!name.isEmpty() && !name.contains(forbidden) && !name.startsWith(QLatin1Char('*')) && name.trimmed() == name &&
        name != QLatin1String(".") && name != QLatin1String("..") && std::none_of(name.begin(), name.end(), IsControl))
        return true;
    *error = QStringLiteral(
                 "workspace name '%1' is not usable (it must not be empty, start with '*', have blanks at "
                 "either end, or contain '\\', '/', ',' or control characters)")
                 .arg(Printable(name));
    return false;
}

// A site or host name: one level of the site's topics (escaped there), and part of messages.
bool CheckSiteName(const QString& option, const QString& name, QString* error) {
    // The 200 limit counts QString units (UTF-16), not characters shown.
    if (!name.isEmpty() && name.size() <= 200 && name.trimmed() == name &&
        std::none_of(name.begin(), name.end(), IsControl))
        return true;
    *error = QStringLiteral(
                 "%1 '%2' is not usable (it must not be empty, longer than 200 characters, have blanks "
                 "at either end or contain control characters)")
                 .arg(option, Printable(name));
    return false;
}

// Splits at the first '=', so "Cam=demo:seed=3" gives the name "Cam" and the source "demo:seed=3".
// The name is checked before the source is parsed.
bool ParseWorkspace(const QString& text, WorkspaceSpec* workspace, QString* error) {
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0) {
        *error = QStringLiteral("--workspace '%1': expected NAME=SOURCE").arg(text);
        return false;
    }
    workspace->name = text.left(equals);
    return CheckWorkspaceName(workspace->name, error) &&
           ParseSourceSpec(text.mid(equals + 1), &workspace->source, error);
}

// Parses the options of `run` (playback false), `gui` (run's, with --screenshot for --fast) or `play`.
bool ParseSessionOptions(OptionReader& reader, bool playback, CommandLine* commandLine, QString* error,
                         bool gui = false) {
    SessionOptions& session = commandLine->session;
    session.playback = playback;
    // These flags feed the checks after the loop; the values alone cannot tell "given" from "left
    // at its default".
    bool framesGiven = false, secondsGiven = false, limitFramesGiven = false, limitSecondsGiven = false;
    bool preGiven = false, postGiven = false, outputGiven = false, brokerGiven = false;
    QString playbackName = kDefaultPlaybackWorkspace;
    uint64_t pre = 0, post = 0, limitFrames = 0;
    while (!reader.AtEnd()) {
        const QString option = reader.Take();
        QString value;
        const auto takeValue = [&] { return reader.Value(option, &value, error); };
        // Accepted only for gui; under run or play these fall through to the unknown-option error.
        if (gui && option == QLatin1String("--screenshot")) {
            if (!takeValue()) return false;
            if (value.isEmpty()) {
                *error = QStringLiteral("--screenshot needs a file");
                return false;
            }
            commandLine->screenshot = value;
        } else if (gui && option == QLatin1String("--click")) {
            uint64_t id = 0;
            // Control ids run from 1 to 65535 and are stored as int.
            if (!takeValue() || !PositiveCount(option, value, 65535, &id, error)) return false;
            commandLine->clicks.push_back(static_cast<int>(id));
        } else if (!gui && option == QLatin1String("--fast")) {
            // Catches a value given with '=' to an option that takes none, such as "--fast=1".
            if (reader.HasUnusedValue()) {
                *error = QStringLiteral("--fast takes no value");
                return false;
            }
            session.fast = true;
        } else if (option == QLatin1String("--capture-reference")) {
            if (reader.HasUnusedValue()) {
                *error = QStringLiteral("--capture-reference takes no value");
                return false;
            }
            session.captureReference = true;
        } else if (option == QLatin1String("--plugins")) {
            if (!takeValue()) return false;
            session.pluginsFolder = value;
        } else if (option == QLatin1String("--settings")) {
            if (!takeValue()) return false;
            session.settingsFile = value;
        } else if (option == QLatin1String("--log")) {
            if (!takeValue()) return false;
            session.logFile = value;
        } else if (option == QLatin1String("--snapshots")) {
            if (!takeValue()) return false;
            if (value.isEmpty()) {
                *error = QStringLiteral("--snapshots needs a folder");
                return false;
            }
            session.snapshotsFolder = value;
        } else if (option == QLatin1String("--set")) {
            // Repeatable: each --set adds one assignment, and the workspace prefix is checked
            // after all options are read.
            SettingAssignment assignment;
            if (!takeValue() || !ParseSettingAssignment(value, &assignment, error)) return false;
            session.settings.push_back(assignment);
        } else if (option == QLatin1String("--frames")) {
            if (!takeValue() ||
                !PositiveCount(option, value, std::numeric_limits<uint64_t>::max(), &session.limits.frames, error))
                return false;
            framesGiven = true;
        } else if (option == QLatin1String("--seconds")) {
            if (!takeValue() || !PositiveSeconds(option, value, &session.limits.seconds, error)) return false;
            secondsGiven = true;
        } else if (playback && option == QLatin1String("--name")) {
            if (!takeValue() || !CheckWorkspaceName(value, error)) return false;
            playbackName = value;
        } else if (!playback && option == QLatin1String("--workspace")) {
            WorkspaceSpec workspace;
            if (!takeValue() || !ParseWorkspace(value, &workspace, error)) return false;
            session.workspaces.push_back(workspace);
        } else if (!playback && option == QLatin1String("--record-limit-frames")) {
            // Capped at the uint32 maximum so the cast below keeps the value.
            if (!takeValue() ||
                !PositiveCount(option, value, std::numeric_limits<uint32_t>::max(), &limitFrames, error))
                return false;
            session.recording.limitFrames = static_cast<uint32_t>(limitFrames);
            limitFramesGiven = true;
        } else if (!playback && option == QLatin1String("--record-limit-seconds")) {
            if (!takeValue() || !PositiveSeconds(option, value, &session.recording.limitSeconds, error)) return false;
            limitSecondsGiven = true;
        } else if (!playback && option == QLatin1String("--pre")) {
            // --pre may be 0 and is capped at 100 000; --post runs from 1 to 1 000 000.
            if (!takeValue() || !PositiveCount(option, value, 100'000, &pre, error, true)) return false;
            preGiven = true;
        } else if (!playback && option == QLatin1String("--post")) {
            if (!takeValue() || !PositiveCount(option, value, 1'000'000, &post, error)) return false;
            postGiven = true;
        } else if (!playback && option == QLatin1String("--site")) {
            if (!takeValue() || !CheckSiteName(option, value, error)) return false;
            session.site.site = value;
        } else if (!playback && option == QLatin1String("--site-host")) {
            if (!takeValue() || !CheckSiteName(option, value, error)) return false;
            session.site.host = value;
        } else if (!playback && option == QLatin1String("--broker")) {
            if (!takeValue() || !ParseBrokerAddress(value, &session.site, error)) return false;
            brokerGiven = true;
        } else if (!playback && option == QLatin1String("--broker-user")) {
            if (!takeValue()) return false;
            session.site.user = value;
        } else if (!playback && option == QLatin1String("--broker-password-file")) {
            if (!takeValue()) return false;
            session.site.passwordFile = value;
        } else if (!playback && option == QLatin1String("--broker-tls-ca")) {
            if (!takeValue()) return false;
            session.site.tlsCaFile = value;
        } else if (!playback && option == QLatin1String("--output")) {
            if (!takeValue()) return false;
            if (value.isEmpty()) {
                *error = QStringLiteral("--output needs a folder");
                return false;
            }
            session.recording.outputFolder = value;
            outputGiven = true;
        } else {
            *error = option.startsWith(QLatin1String("-")) ? QStringLiteral("unknown option '%1' for '%2'")
                                                                 .arg(option, playback ? QStringLiteral("play")
                                                                              : gui    ? QStringLiteral("gui")
                                                                                       : QStringLiteral("run"))
                                                           : QStringLiteral("unexpected argument '%1'").arg(option);
            return false;
        }
    }
    // Only gui can set a screenshot, so run and play never fail here.
    if (!commandLine->screenshot.isEmpty() && !secondsGiven) {
        *error = QStringLiteral("--screenshot needs --seconds");
        return false;
    }
    if (framesGiven && secondsGiven) {
        *error = QStringLiteral("--frames and --seconds exclude each other");
        return false;
    }
    if (limitFramesGiven && limitSecondsGiven) {
        *error = QStringLiteral("--record-limit-frames and --record-limit-seconds exclude each other");
        return false;
    }
    // Requires both or neither. Example: --site A without --broker gives false != true, an error;
    // neither option gives true != true, which passes.
    if (session.site.site.isEmpty() != !brokerGiven) {
        *error = QStringLiteral("--site and --broker go together");
        return false;
    }
    // With a site, the host name falls back to the machine's host name, then to "corvana" when
    // that is empty.
    if (!session.site.site.isEmpty() && session.site.host.isEmpty()) {
        session.site.host = QSysInfo::machineHostName();
        if (session.site.host.isEmpty()) session.site.host = QStringLiteral("corvana");
    }
    // With neither --pre nor --post, prePost is false and both counts stay 0.
    if (preGiven != postGiven) {
        *error = QStringLiteral("--pre and --post go together");
        return false;
    }
    session.recording.prePost = preGiven;
    session.recording.preFrames = static_cast<uint32_t>(pre);
    session.recording.postFrames = static_cast<uint32_t>(post);

    if (playback) {
        // Uses commandLine->sequence, which ParseCommandLine stores before calling here; play
        // always has exactly this one workspace.
        session.workspaces.push_back(
            {playbackName, SourceSpec{SourceSpec::Kind::Sequence, {}, commandLine->sequence, {}}});
    } else {
        // Run and gui without --workspace get one "Camera 1" workspace with the default source.
        if (session.workspaces.empty()) session.workspaces.push_back({kDefaultWorkspace, SourceSpec{}});
        if (!outputGiven) session.recording.outputFolder = kDefaultOutput;
    }
    // Covers the defaulted and play workspaces too. Example: "--workspace A=demo --workspace
    // A=x.mp4" fails on the second A.
    std::set<QString> names;
    for (const WorkspaceSpec& workspace : session.workspaces) {
        if (names.insert(workspace.name).second) continue;
        *error = QStringLiteral("workspace '%1' is given twice").arg(workspace.name);
        return false;
    }
    // An assignment without a workspace prefix skips this check. Under play, the prefix must equal
    // the --name given, or "Playback".
    for (const SettingAssignment& assignment : session.settings) {
        if (assignment.workspace.isEmpty() || names.count(assignment.workspace) != 0) continue;
        *error = QStringLiteral("--set %1.%2: there is no workspace '%1'").arg(assignment.workspace, assignment.name);
        return false;
    }
    return true;
}

// The options of `site`.
bool ParseSiteOptions(const QStringList& arguments, CommandLine* commandLine, QString* error) {
    // Starts after the word "site".
    OptionReader reader(arguments, 1);
    SiteOptions& site = commandLine->site;
    bool brokerGiven = false;
    while (!reader.AtEnd()) {
        const QString option = reader.Take();
        QString value;
        const auto takeValue = [&] { return reader.Value(option, &value, error); };
        if (option == QLatin1String("--broker")) {
            if (!takeValue() || !ParseBrokerAddress(value, &site, error)) return false;
            brokerGiven = true;
        } else if (option == QLatin1String("--site")) {
            if (!takeValue() || !CheckSiteName(option, value, error)) return false;
            site.site = value;
        } else if (option == QLatin1String("--broker-user")) {
            if (!takeValue()) return false;
            site.user = value;
        } else if (option == QLatin1String("--broker-password-file")) {
            if (!takeValue()) return false;
            site.passwordFile = value;
        } else if (option == QLatin1String("--broker-tls-ca")) {
            if (!takeValue()) return false;
            site.tlsCaFile = value;
        } else {
            *error = option.startsWith(QLatin1String("-"))
                         ? QStringLiteral("unknown option '%1' for 'site'").arg(option)
                         : QStringLiteral("unexpected argument '%1'").arg(option);
            return false;
        }
    }
    // Only --broker is required here; --site is optional and may narrow the listing.
    if (brokerGiven) return true;
    *error = QStringLiteral("site needs --broker HOST[:PORT]");
    return false;
}

}  // namespace

bool ParseCommandLine(const QStringList& arguments, CommandLine* commandLine, QString* error) {
    *commandLine = CommandLine{};
    if (arguments.isEmpty()) {
        *error = QStringLiteral("no command given (run, gui, play, export, site or help)");
        return false;
    }
    const QString& command = arguments.front();
    // "help" is not in the table, so "help help" is reported as an unknown command.
    const auto commandNamed = [](const QString& name, CommandLine::Command* found) {
        const std::pair<const char*, CommandLine::Command> commands[] = {{"run", CommandLine::Command::Run},
                                                                         {"gui", CommandLine::Command::Gui},
                                                                         {"play", CommandLine::Command::Play},
                                                                         {"export", CommandLine::Command::Export},
                                                                         {"site", CommandLine::Command::Site}};
        for (const auto& [text, value] : commands) {
            if (name != QLatin1String(text)) continue;
            *found = value;
            return true;
        }
        return false;
    };
    const auto isHelp = [](const QString& argument) {
        return argument == QLatin1String("--help") || argument == QLatin1String("-h");
    };
    // "help", "--help" or "-h" first; an optional second argument picks the topic.
    if (command == QLatin1String("help") || isHelp(command)) {
        commandLine->command = CommandLine::Command::Help;
        if (arguments.size() > 1 && !commandNamed(arguments[1], &commandLine->helpTopic)) {
            *error = QStringLiteral("unknown command '%1' (run, gui, play, export, site or help)").arg(arguments[1]);
            return false;
        }
        return true;
    }
    // "--help" anywhere after a command asks for its usage, whatever else is given.
    CommandLine::Command topic = CommandLine::Command::Help;
    // Any "--help" or "-h" after a known command wins, even one given as another option's value,
    // as in "run --log -h".
    if (commandNamed(command, &topic) && std::any_of(arguments.begin() + 1, arguments.end(), isHelp)) {
        commandLine->command = CommandLine::Command::Help;
        commandLine->helpTopic = topic;
        return true;
    }
    if (command == QLatin1String("run") || command == QLatin1String("gui")) {
        const bool gui = command == QLatin1String("gui");
        commandLine->command = gui ? CommandLine::Command::Gui : CommandLine::Command::Run;
        OptionReader reader(arguments, 1);
        return ParseSessionOptions(reader, false, commandLine, error, gui);
    }
    if (command == QLatin1String("site")) {
        commandLine->command = CommandLine::Command::Site;
        return ParseSiteOptions(arguments, commandLine, error);
    }
    if (command == QLatin1String("play") || command == QLatin1String("export")) {
        const bool play = command == QLatin1String("play");
        const qsizetype positional = play ? 1 : 2;
        // The short-circuit reads arguments[2] only when it exists. Example: "export seq" has size
        // 2, which is ≤ 2, so it fails before the second test.
        if (arguments.size() <= positional || arguments[1].startsWith(QLatin1String("--")) ||
            (!play && arguments[2].startsWith(QLatin1String("--")))) {
            *error = play ? QStringLiteral("play needs a SEQUENCE folder")
                          : QStringLiteral("export needs SEQUENCE and OUT.mkv");
            return false;
        }
        // Must be set before ParseSessionOptions, which builds the playback workspace from it.
        commandLine->sequence = arguments[1];
        if (play) {
            commandLine->command = CommandLine::Command::Play;
            OptionReader reader(arguments, 2);
            return ParseSessionOptions(reader, true, commandLine, error);
        }
        commandLine->command = CommandLine::Command::Export;
        commandLine->exportFile = arguments[2];
        // Export takes no options; any fourth argument is reported.
        if (arguments.size() > 3) {
            *error = QStringLiteral("unexpected argument '%1'").arg(arguments[3]);
            return false;
        }
        return true;
    }
    *error = QStringLiteral("unknown command '%1' (run, gui, play, export, site or help)").arg(command);
    return false;
}

// Each command's text includes only the notes that apply: gui has no --snapshots or
// --capture-reference note, and export and site get a one-line description. Help, or any other
// topic, falls through to all usages and all notes.
QString UsageText(CommandLine::Command topic) {
    const QString run = QStringLiteral(
        "  corvana run [--workspace NAME=SOURCE]... [--plugins DIR] [--settings FILE] [--set NAME=VALUE]...\n"
        "              [--frames N | --seconds S] [--record-limit-frames N | --record-limit-seconds S]\n"
        "              [--pre N --post M] [--output DIR] [--fast] [--log FILE] [--snapshots DIR]\n"
        "              [--capture-reference]\n"
        "              [--site NAME --broker HOST[:PORT] [--site-host NAME] [--broker-user USER]\n"
        "               [--broker-password-file FILE] [--broker-tls-ca FILE]]\n");
    const QString gui = QStringLiteral(
        "  corvana gui [the options of run, without --fast] [--screenshot FILE --seconds S]\n"
        "              [--click CONTROL]...\n");
    const QString play = QStringLiteral(
        "  corvana play SEQUENCE [--name NAME] [--plugins DIR] [--settings FILE] [--set NAME=VALUE]...\n"
        "              [--frames N | --seconds S] [--fast] [--log FILE] [--snapshots DIR]\n"
        "              [--capture-reference]\n");
    const QString exportUsage = QStringLiteral("  corvana export SEQUENCE OUT.mkv\n");
    const QString siteUsage = QStringLiteral(
        "  corvana site --broker HOST[:PORT] [--site NAME] [--broker-user USER] [--broker-password-file FILE]\n"
        "               [--broker-tls-ca FILE]\n");
    const QString source =
        QStringLiteral("SOURCE: demo[:seed=N,size=WxH,fps=F,mono16] (the default), a video file, or /dev/videoN.\n");
    const QString set = QStringLiteral(
        "--set [WORKSPACE.]NAME=VALUE writes a motion detection setting before the run (percent values\n"
        "such as MaxGrayLevel=12.5, booleans 0 or 1).\n");
    const QString snapshots = QStringLiteral(
        "--snapshots DIR saves pictures of each workspace's dialogs, charts included, every 10 seconds of\n"
        "footage and at the end, as DIR/<workspace>-<seconds>s.png.\n");
    const QString capture = QStringLiteral(
        "--capture-reference presses the \"Capture\" button of each workspace's motion detection dialog\n"
        "before the first frame: that frame becomes the reference image of the absolute difference.\n");
    const QString readme = QStringLiteral("See the README for every option.\n");
    const QString usage = QStringLiteral("usage:\n");
    const QString blank = QStringLiteral("\n");
    switch (topic) {
    case CommandLine::Command::Run: return usage + run + blank + source + set + snapshots + capture + readme;
    case CommandLine::Command::Gui: return usage + gui + blank + source + set + readme;
    case CommandLine::Command::Play: return usage + play + blank + set + snapshots + capture + readme;
    case CommandLine::Command::Export:
        return usage + exportUsage + blank +
               QStringLiteral("Writes the recorded SEQUENCE folder as the video file OUT.mkv.\n");
    case CommandLine::Command::Site:
        return usage + siteUsage + blank +
               QStringLiteral(
                   "Lists the hosts of the sites on the broker (or of site NAME), their workspaces and states.\n");
    case CommandLine::Command::Help: break;
    }
    return usage + run + gui + play + exportUsage + siteUsage +
           QStringLiteral("  corvana help [run | gui | play | export | site]\n") + blank + source + set + snapshots +
           capture + readme;
}

}  // namespace corvana
