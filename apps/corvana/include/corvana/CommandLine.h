#pragma once
// The command line of `corvana`:
//   corvana run [--workspace NAME=SOURCE]... [--plugins DIR] [--settings FILE] [--set NAME=VALUE]...
//               [--frames N | --seconds S] [--record-limit-frames N | --record-limit-seconds S]
//               [--pre N --post M] [--output DIR] [--fast] [--log FILE] [--snapshots DIR]
//               [--capture-reference]
//               [--site NAME --broker HOST[:PORT] [--site-host NAME] [--broker-user USER]
//                [--broker-password-file FILE] [--broker-tls-ca FILE]]
//   corvana gui [the options of run, without --fast] [--screenshot FILE --seconds S]
//               [--click CONTROL]...
//   corvana play SEQUENCE [--name NAME] [--plugins DIR] [--settings FILE] [--set NAME=VALUE]...
//               [--frames N | --seconds S] [--fast] [--log FILE] [--snapshots DIR]
//               [--capture-reference]
//   corvana export SEQUENCE OUT.mkv
//   corvana site --broker HOST[:PORT] [--site NAME] [--broker-user USER] [--broker-password-file FILE]
//                [--broker-tls-ca FILE]
//   corvana help [run | gui | play | export | site]
// Options take their value as the next argument or after "=" (--frames=100). "--help" (or "-h")
// anywhere after run, gui, play or export asks for that command's usage instead.

#include "corvana/Session.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace corvana {

struct CommandLine {
    enum class Command { Help, Run, Gui, Play, Export, Site };
    Command command = Command::Help;
    Command helpTopic = Command::Help;  // help: the command whose usage is asked for (Help: all)
    SessionOptions session;             // run and play
    QString sequence;                   // play and export
    QString exportFile;                 // export
    QString screenshot;                 // gui: --screenshot
    std::vector<int> clicks;            // gui: --click, in order
    SiteOptions site;                   // site: the broker, and the site to list (empty: every site)
};

// Parses the arguments after the program name; false with a one-line `error`.
bool ParseCommandLine(const QStringList& arguments, CommandLine* commandLine, QString* error);
// The usage text printed by `corvana help`: every command's, or only `topic`'s.
QString UsageText(CommandLine::Command topic = CommandLine::Command::Help);

}  // namespace corvana
