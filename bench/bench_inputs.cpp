/*
 * Builds the generated logs that the benchmarks work on and keeps them for the life of the
 * process. CachedParts cuts the log held by CachedLog into headers and bodies, while
 * CachedHeaderLines generates its own log in the wanted shape and keeps the header-shaped lines.
 * The results live in function-local std::map objects, whose elements stay in place when others
 * are added, so a returned reference stays valid across later calls.
 */
#include "bench/bench_inputs.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "bench/log_generator.h"
#include "platform/posix/iconv_text_codec.h"

namespace quorvan::bench {

const std::string& CachedLog(std::int32_t postings) {
    // The first call for a count pays for the whole generation, so a benchmark should make it
    // before its timing starts.
    static std::map<std::int32_t, std::string> logs;
    auto found = logs.find(postings);
    if (found == logs.end()) {
        const auto codec = CIconvTextCodec::Create();
        if (!codec) {
            std::fputs("the system has no CP932 conversion\n", stderr);
            std::abort();
        }
        found = logs.emplace(postings, GenerateLog(postings, kBenchSeed, *codec)).first;
    }
    return found->second;
}

const LogParts& CachedParts(std::int32_t postings) {
    static std::map<std::int32_t, LogParts> cache;
    auto found = cache.find(postings);
    if (found != cache.end()) {
        return found->second;
    }
    LogParts parts;
    const std::string_view log = CachedLog(postings);
    std::size_t at = 0;
    // Minus one means that no posting has begun: the lines before the first header, such as the
    // generator's "LOG" and blank line, go into neither headers nor bodies.
    std::int32_t current = -1;
    while (at < log.size()) {
        std::size_t end = log.find("\r\n", at);
        if (end == std::string_view::npos) {
            end = log.size();
        }
        const std::string_view line = log.substr(at, end - at);
        at = end + 2;
        // Once a posting is open, the line is judged against that posting's number, so a pasted
        // header numbered lower stays in the body.
        if (current < 0 ? IsHeaderLine(line) : EndsBody(line, current)) {
            parts.headerLines.emplace_back(line);
            parts.headers.push_back(ParseHeaderLine(line));
            parts.bodies.emplace_back();
            current = parts.headers.back().number;
            parts.headerBytes += line.size();
            parts.fieldBytes +=
                parts.headers.back().title.size() + parts.headers.back().senderId.size();
        } else if (current >= 0) {
            parts.bodies.back() += line;
            parts.bodies.back() += '\n';
            parts.bodyBytes += line.size() + 1;
        }
    }
    return cache.emplace(postings, std::move(parts)).first->second;
}

const HeaderLines& CachedHeaderLines(std::int32_t postings, LogShape shape) {
    static std::map<std::pair<std::int32_t, LogShape>, HeaderLines> cache;
    const auto key = std::make_pair(postings, shape);
    auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second;
    }
    const auto codec = CIconvTextCodec::Create();
    if (!codec) {
        std::fputs("the system has no CP932 conversion\n", stderr);
        std::abort();
    }
    // The lines are copied out below, so this text can go when the function returns.
    const std::string log = GenerateLog(postings, kBenchSeed, *codec, nullptr, shape);
    HeaderLines headers;
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find("\r\n", at);
        if (end == std::string::npos) {
            end = log.size();
        }
        const std::string_view line = std::string_view(log).substr(at, end - at);
        at = end + 2;
        // Pasted headers in bodies are header-shaped too, and come in as well.
        if (IsHeaderLine(line)) {
            headers.lines.emplace_back(line);
            headers.headers.push_back(ParseHeaderLine(line));
            headers.bytes += line.size();
        }
    }
    return cache.emplace(key, std::move(headers)).first->second;
}

}  // namespace quorvan::bench
