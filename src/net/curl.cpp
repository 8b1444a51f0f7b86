// SPDX-License-Identifier: GPL-3.0-or-later
#include "curl.h"

#include <mutex>

namespace vtm::curl {

void startLibrary()
{
    // call_once lets threads that start together run the global init only once, and the rest wait
    // for it to finish.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void StringList::append(const QByteArray &text)
{
    // On allocation failure libcurl returns null and the old list stays intact. Keeping m_list
    // unchanged keeps the earlier strings, but this text is left out.
    if (curl_slist *appended = curl_slist_append(m_list, text.constData()))
        m_list = appended;
}

void StringList::clear()
{
    curl_slist_free_all(m_list);
    m_list = nullptr;
}

// The comma operator runs startLibrary() before curl_easy_init(), inside the member initialiser.
// m_error{} starts the buffer empty.
Easy::Easy() : m_handle((startLibrary(), curl_easy_init())), m_error{}
{
    if (m_handle)
        curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_error);
}

Easy::~Easy()
{
    if (m_handle)
        curl_easy_cleanup(m_handle);
}

CURLcode Easy::perform()
{
    clearError();
    return curl_easy_perform(m_handle);
}

QString Easy::errorText(CURLcode code) const
{
    // The buffer usually holds the more specific text. It is trimmed because libcurl's message may
    // end in a newline.
    return QString::fromUtf8(m_error[0] ? m_error : curl_easy_strerror(code)).trimmed();
}

long Easy::responseCode() const
{
    long code = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

void Easy::reset()
{
    // curl_easy_reset clears every option, including the error buffer, so the buffer is set again
    // afterwards.
    curl_easy_reset(m_handle);
    clearError();
    curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_error);
}

Multi::Multi() : m_handle((startLibrary(), curl_multi_init())) {}

Multi::~Multi()
{
    if (m_handle)
        curl_multi_cleanup(m_handle);
}

bool Multi::add(Easy &easy)
{
    // The buffer is cleared here because a transfer driven by the multi handle never passes
    // through Easy::perform().
    easy.clearError();
    return curl_multi_add_handle(m_handle, easy.get()) == CURLM_OK;
}

void Multi::remove(Easy &easy)
{
    curl_multi_remove_handle(m_handle, easy.get());
}

bool Multi::perform(int *running)
{
    return curl_multi_perform(m_handle, running) == CURLM_OK;
}

void Multi::poll(std::chrono::milliseconds timeout)
{
    curl_multi_poll(m_handle, nullptr, 0, int(timeout.count()), nullptr);
}

void Multi::wakeup()
{
    curl_multi_wakeup(m_handle);
}

CURLMsg *Multi::nextDone()
{
    // The count of messages still queued is not used. Callers call this until it returns nullptr.
    int pending = 0;
    return curl_multi_info_read(m_handle, &pending);
}

} // namespace vtm::curl
