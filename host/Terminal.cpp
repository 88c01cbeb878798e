#include "Terminal.h"

#include <histedit.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cwchar>

#include "Completion.h"

namespace {

const int kHistorySize = 1000;
const std::size_t kListWidth = 78;

CTerminal* Owner(EditLine* el)
{
    void* owner = nullptr;
    el_get(el, EL_CLIENTDATA, &owner);
    return static_cast<CTerminal*>(owner);
}

}  // namespace

CTerminal::CTerminal(std::FILE* in, std::FILE* out) : m_pIn(in), m_pOut(out)
{
    m_nWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    HistEvent event;
    m_pHistory = history_init();
    history(m_pHistory, &event, H_SETSIZE, kHistorySize);
    history(m_pHistory, &event, H_SETUNIQUE, 1);
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        m_strHistoryFile = std::string(home) + "/.velt_host_history";
        history(m_pHistory, &event, H_LOAD, m_strHistoryFile.c_str());  // none yet: nothing to load
    }

    m_pEditor = el_init("velt-host", in, out, stderr);
    el_set(m_pEditor, EL_CLIENTDATA, this);
    el_set(m_pEditor, EL_EDITOR, "emacs");
    el_set(m_pEditor, EL_SIGNAL, 1);  // the terminal is set back when a signal ends the host
    el_set(m_pEditor, EL_PROMPT, &CTerminal::m_Prompt);
    el_set(m_pEditor, EL_HIST, history, m_pHistory);
    el_set(m_pEditor, EL_GETCFN, &CTerminal::m_GetChar);
    // The wide form keeps these names as given; the narrow one copies them for good.
    el_wset(m_pEditor, EL_ADDFN, L"velt-complete", L"complete a call, func, verb or member name",
            &CTerminal::m_Complete);
    el_set(m_pEditor, EL_BIND, "^I", "velt-complete", nullptr);
    el_source(m_pEditor, nullptr);  // the person's own ~/.editrc
}

CTerminal::~CTerminal()
{
    if (!m_strHistoryFile.empty()) {
        HistEvent event;
        history(m_pHistory, &event, H_SAVE, m_strHistoryFile.c_str());
    }
    el_end(m_pEditor);
    history_end(m_pHistory);
    if (m_nWakeFd >= 0) {
        close(m_nWakeFd);
    }
}

bool CTerminal::ReadLine(std::string* line)
{
    int count = 0;
    const char* text = nullptr;
    {
        // m_ReadChar lets go of the mutex while it waits for a key.
        std::lock_guard<std::mutex> lock(m_terminal);
        m_bPrompting.store(true);
        text = el_gets(m_pEditor, &count);
        m_bPrompting.store(false);
    }
    if (text == nullptr || count <= 0) {
        std::fputc('\n', m_pOut);
        std::fflush(m_pOut);
        return false;
    }
    line->assign(text, static_cast<std::size_t>(count));
    while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) {
        line->pop_back();
    }
    if (line->find_first_not_of(" \t") != std::string::npos) {
        HistEvent event;
        history(m_pHistory, &event, H_ENTER, line->c_str());
    }
    return true;
}

void CTerminal::Enter()
{
    m_terminal.lock();
    if (m_bPrompting.load()) {
        std::fputs("\r\033[K", m_pOut);  // the prompt line goes; it is drawn again below
        std::fflush(m_pOut);
    }
}

void CTerminal::Leave()
{
    if (m_bPrompting.load()) {
        const std::uint64_t one = 1;
        (void)!write(m_nWakeFd, &one, sizeof(one));
    }
    m_terminal.unlock();
}

int CTerminal::m_GetChar(EditLine* el, wchar_t* out)
{
    return Owner(el)->m_ReadChar(out);
}

unsigned char CTerminal::m_Complete(EditLine* el, int)
{
    return Owner(el)->m_CompleteLine();
}

char* CTerminal::m_Prompt(EditLine*)
{
    static char prompt[] = "velt> ";
    return prompt;
}

// Called by the editor with the terminal mutex held; lets go of it while it
// waits, so that the writer can print, and draws the prompt again after.
int CTerminal::m_ReadChar(wchar_t* out)
{
    std::mbstate_t state{};
    for (;;) {
        pollfd fds[2] = {{fileno(m_pIn), POLLIN, 0}, {m_nWakeFd, POLLIN, 0}};
        m_terminal.unlock();
        const int ready = poll(fds, 2, -1);
        m_terminal.lock();
        if (ready < 0) {
            if (errno == EINTR) {
                continue;  // a resized window, say
            }
            return -1;
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            (void)!read(m_nWakeFd, &count, sizeof(count));
            el_set(m_pEditor, EL_REFRESH);
        }
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        char byte = 0;
        const ssize_t got = read(fileno(m_pIn), &byte, 1);
        if (got == 0) {
            return 0;
        }
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return -1;
        }
        wchar_t wide = 0;
        const std::size_t used = std::mbrtowc(&wide, &byte, 1, &state);
        if (used == static_cast<std::size_t>(-2)) {
            continue;  // more bytes of the same character follow
        }
        if (used == static_cast<std::size_t>(-1)) {
            state = std::mbstate_t{};
            wide = static_cast<unsigned char>(byte);
        }
        *out = wide;
        return 1;
    }
}

unsigned char CTerminal::m_CompleteLine()
{
    const LineInfo* info = el_line(m_pEditor);
    const std::string line(info->buffer, info->lastchar);
    const std::size_t cursor = static_cast<std::size_t>(info->cursor - info->buffer);
    const Completion found = CompleteAt(line, cursor);
    if (found.candidates.empty()) {
        return CC_REFRESH_BEEP;
    }
    const std::string common = CommonPrefix(found.candidates);
    std::string insert = common.substr(found.strTyped.size());
    if (found.candidates.size() == 1 && (cursor >= line.size() || line[cursor] != '"')) {
        insert += '"';  // a whole name: close its string
    }
    if (!insert.empty()) {
        el_insertstr(m_pEditor, insert.c_str());
        return CC_REFRESH;
    }
    // Several names fit and none is longer in common: show them under the line.
    std::string list = "\n";
    std::size_t column = 0;
    for (const std::string& name : found.candidates) {
        if (column > 0 && column + name.size() + 2 > kListWidth) {
            list += "\n";
            column = 0;
        }
        list += name + "  ";
        column += name.size() + 2;
    }
    list += "\n";
    std::fputs(list.c_str(), m_pOut);
    return CC_REDISPLAY;
}
