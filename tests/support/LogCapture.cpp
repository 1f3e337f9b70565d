/*
 * Redirects the log into a list for as long as the object lives. The sink and the methods share
 * that list under m_mutex, since lines may arrive from other threads; the destructor reinstates
 * the sink found at construction, so nested captures must end in reverse order.
 */
#include "LogCapture.h"

namespace talvotest {

LogCapture::LogCapture() {
    m_previous = sdk::setLogSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        lines.push_back(line);
    });
}

LogCapture::~LogCapture() { sdk::setLogSink(m_previous); }

// Takes no lock of its own: lineOf() locks m_mutex, which one thread must not lock twice.
bool LogCapture::contains(const std::string& text) const { return lineOf(text) >= 0; }

int LogCapture::count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

int LogCapture::lineOf(const std::string& text) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return int(i);
    return -1;
}

std::string LogCapture::all() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::vector<std::string> LogCapture::take() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> taken;
    // Swapping under the one lock leaves no gap in which a new line could be lost.
    taken.swap(lines);
    return taken;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    lines.clear();
}

}  // namespace talvotest
