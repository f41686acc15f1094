// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

namespace quarzblume {

namespace {

const char* gProgram = "quarzblume-render";
bool gQuiet = false;

}  // namespace

void SetProgramName(const char* name)
{
    gProgram = name;
}

const char* ProgramName()
{
    return gProgram;
}

void SetQuiet(bool quiet)
{
    gQuiet = quiet;
}

int Fail(const std::string& message, int status)
{
    Warn(message);
    return status;
}

void Warn(const std::string& message)
{
    if (!gQuiet) std::fprintf(stderr, "%s: %s\n", gProgram, message.c_str());
}

int FlushStandardOutput()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kExitDone;
    return Fail(std::string("cannot write to standard output: ") + std::strerror(errno));
}

int Guarded(const std::function<int()>& body)
{
    // Whatever still runs out is caught here: the output's temporary file
    // is gone by then, and an earlier OUTPUT untouched.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return Fail("out of memory: the system would not give the memory this image needs");
    } catch (const std::system_error& error) {
        return Fail(std::string("the system refused a resource: ") + error.what());
    }
}

}  // namespace quarzblume
