// A small HTTP server on 127.0.0.1 for the tests: fixed answers per path,
// answers that never come, and a log of what was asked. Runs on threads of its own.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

class TinyHttpServer {
public:
    struct Answer {
        Answer() = default;
        Answer(int status, std::string contentType, std::string body, bool hang = false)
            : status(status), contentType(std::move(contentType)), body(std::move(body)), hang(hang) {}
        int status = 200;
        std::string contentType = "text/html; charset=utf-8";
        std::string body;
        bool hang = false; // never answers
        // Instead of the above: these bytes as they are (status line and headers
        // included), then `repeat` sent again and again, `pauseMs` apart, `times` times
        // (-1: until the client goes).
        std::string raw;
        std::string repeat;
        int pauseMs = 0;
        long times = 0;
    };

    TinyHttpServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { acceptLoop(); });
    }
    ~TinyHttpServer()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (int fd : m_open)
                ::shutdown(fd, SHUT_RDWR);
            workers.swap(m_workers);
        }
        for (std::thread &t : workers)
            t.join();
        for (int fd : m_open)
            ::close(fd);
    }

    int port() const { return m_port; }
    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    void set(const std::string &path, Answer answer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers[path] = std::move(answer);
    }
    // Paths asked for so far, in order.
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    bool wasAsked(const std::string &path)
    {
        for (const std::string &p : requests())
            if (p == path)
                return true;
        return false;
    }

private:
    void acceptLoop()
    {
        while (!m_stopping) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open.push_back(fd);
            m_workers.emplace_back([this, fd] { serve(fd); });
        }
    }
    void serve(int fd)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            request.append(buffer, size_t(n));
        }
        const size_t space = request.find(' ');
        const size_t space2 = request.find(' ', space + 1);
        std::string path = request.substr(space + 1, space2 - space - 1);
        Answer answer;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(path);
            const size_t query = path.find('?');
            auto found = m_answers.find(path);
            if (found == m_answers.end() && query != std::string::npos)
                found = m_answers.find(path.substr(0, query));
            if (found == m_answers.end())
                answer = Answer{404, "text/html", "<html><head><title>Not found</title></head><body>no</body></html>"};
            else
                answer = found->second;
        }
        if (answer.hang)
            return; // left open until the server goes
        if (!answer.raw.empty()) {
            bool open = sendAll(fd, answer.raw);
            for (long i = 0; open && !m_stopping && (answer.times < 0 || i < answer.times); ++i) {
                if (answer.pauseMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(answer.pauseMs));
                open = sendAll(fd, answer.repeat);
            }
            ::shutdown(fd, SHUT_WR);
            return;
        }
        std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\nContent-Type: " + answer.contentType
            + "\r\nContent-Length: " + std::to_string(answer.status == 204 ? 0 : answer.body.size())
            + "\r\nConnection: close\r\n\r\n" + (answer.status == 204 ? std::string() : answer.body);
        size_t sent = 0;
        while (sent < reply.size()) {
            const ssize_t n = ::write(fd, reply.data() + sent, reply.size() - sent);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
        ::shutdown(fd, SHUT_WR);
    }

    static bool sendAll(int fd, const std::string &bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    std::vector<std::string> m_requests;
    std::vector<int> m_open;
    std::vector<std::thread> m_workers;
};
