// The host's prompt when standard input is a terminal (libedit): line
// editing, history (kept in ~/.velt_host_history), Tab completion of names
// (Completion.h). Records the output writer prints while the prompt shows go
// above it, and the prompt is drawn again with what was typed so far.
// ReadLine runs on the request thread; Enter and Leave on the output writer's
// thread; the terminal mutex keeps the editor's drawing and the writer's apart.
#ifndef VELT_HOST_TERMINAL_H
#define VELT_HOST_TERMINAL_H

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "OutputWriter.h"

struct editline;
struct history;

class CTerminal : public COutputGate {
public:
    // in: the terminal the person types on; out: where the prompt is drawn.
    CTerminal(std::FILE* in, std::FILE* out);
    ~CTerminal() override;
    CTerminal(const CTerminal&) = delete;
    CTerminal& operator=(const CTerminal&) = delete;

    // The next line without its line end; false at the end of input (Ctrl-D).
    bool ReadLine(std::string* line);

    void Enter() override;
    void Leave() override;

private:
    static int m_GetChar(struct editline* el, wchar_t* out);
    static unsigned char m_Complete(struct editline* el, int key);
    static char* m_Prompt(struct editline* el);
    int m_ReadChar(wchar_t* out);  // with the terminal mutex held on return
    unsigned char m_CompleteLine();

    std::FILE* m_pIn;
    std::FILE* m_pOut;
    struct editline* m_pEditor = nullptr;
    struct history* m_pHistory = nullptr;
    std::string m_strHistoryFile;
    int m_nWakeFd = -1;                    // the writer asks for a redraw
    std::mutex m_terminal;                 // held while the editor draws or the writer writes
    std::atomic<bool> m_bPrompting{false}; // the request thread is inside ReadLine
};

#endif
