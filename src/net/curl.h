// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One thin RAII layer over libcurl for the upload, the server listing and the HTTP download:
// handles that free themselves, an error buffer per handle, and the category where libcurl's
// own words go. The user reads a German sentence; `vtm.net` keeps the technical detail.

#include "project/failure.h" // the category `vtm.net`

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <curl/curl.h>

#include <chrono>
#include <utility>

namespace vtm::curl {

// libcurl's global state, made once per process: at the start, before any thread uses libcurl
// (libcurl would make it on its first handle, and not safely from two threads at once). The
// handles below ask for it too.
void startLibrary();

// A list of strings handed to libcurl (commands, headers); libcurl copies none of them, so the
// list lives as long as the handle that uses it.
class StringList {
public:
    StringList() = default;
    ~StringList() { curl_slist_free_all(m_list); }
    StringList(const StringList &) = delete;
    StringList &operator=(const StringList &) = delete;
    StringList(StringList &&other) noexcept : m_list(std::exchange(other.m_list, nullptr)) {}
    StringList &operator=(StringList &&other) noexcept
    {
        std::swap(m_list, other.m_list);
        return *this;
    }

    void append(const QByteArray &text);
    void clear();
    bool isEmpty() const { return m_list == nullptr; }
    curl_slist *get() const { return m_list; }

private:
    curl_slist *m_list = nullptr;
};

// One easy handle with its error buffer.
class Easy {
public:
    Easy();
    ~Easy();
    Easy(const Easy &) = delete;
    Easy &operator=(const Easy &) = delete;

    bool valid() const { return m_handle != nullptr; }
    CURL *get() const { return m_handle; }

    template <typename T> void set(CURLoption option, T value) { curl_easy_setopt(m_handle, option, value); }

    CURLcode perform();
    // What went wrong, in libcurl's words: the error buffer, else the code's text.
    QString errorText(CURLcode code) const;
    // Empties the error buffer before the next transfer, so that an old text is not taken for a new one.
    void clearError() { m_error[0] = 0; }
    long responseCode() const;
    void reset();

private:
    CURL *m_handle;
    char m_error[CURL_ERROR_SIZE];
};

// One multi handle driving several easy handles at once on the calling thread.
class Multi {
public:
    Multi();
    ~Multi();
    Multi(const Multi &) = delete;
    Multi &operator=(const Multi &) = delete;

    bool valid() const { return m_handle != nullptr; }
    CURLM *get() const { return m_handle; }

    template <typename T> void set(CURLMoption option, T value)
    {
        curl_multi_setopt(m_handle, option, value);
    }

    bool add(Easy &easy);
    void remove(Easy &easy);
    // Drives every transfer as far as it goes now; false when the multi handle broke.
    bool perform(int *running);
    // Waits for activity, a wakeup() or the timeout.
    void poll(std::chrono::milliseconds timeout);
    // Ends a poll() from another thread.
    void wakeup();
    // The next finished transfer, or nullptr.
    CURLMsg *nextDone();

private:
    CURLM *m_handle;
};

} // namespace vtm::curl
