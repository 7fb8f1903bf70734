// A small web server on the loopback interface, so that tests can show pages that come from
// the network without a network: each GET is answered with the page or the redirect set for
// its path (404 for any other), one request per connection, on a thread of its own.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kovtest {

// Serves canned replies over plain sockets. The constructor opens the listening socket and starts
// the thread, which takes connections one after another, reads each request and sends the reply
// stored for its path. The test's thread and the serving thread share the replies and the list of
// requests, both under one mutex, so pages can be added while the server runs. A test should check
// IsListening before it uses Address.
class LoopbackServer {
public:
    // If any step fails, the port stays 0 and no thread is started.
    LoopbackServer() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at 0, which lets the system pick a free one; getsockname then reads
        // back which it was. Servers running at the same time therefore do not collide.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listener_, 16) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // The socket is closed after the join, since the thread polls it until it ends. An idle thread
    // notices the flag within about 50 ms; one that is busy with a client finishes that first.
    ~LoopbackServer() {
        stopping_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (listener_ >= 0) {
            close(listener_);
        }
    }
    // The thread holds this object's address and the object owns its socket, so a copy would close
    // the same socket twice.
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool IsListening() const { return port_ != 0; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // A second page or redirect for the same path replaces the first. The length is counted in
    // bytes, as HTTP requires.
    void AddPage(const std::string& path, const std::string& html) {
        std::lock_guard lock(mutex_);
        replies_[path] = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                         "Content-Length: " +
                         std::to_string(html.size()) + "\r\nConnection: close\r\n\r\n" + html;
    }
    void AddRedirect(const std::string& path, const std::string& location) {
        std::lock_guard lock(mutex_);
        replies_[path] = "HTTP/1.1 302 Found\r\nLocation: " + location +
                         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    // The paths asked for so far, in order.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void Serve() {
        while (!stopping_) {
            pollfd ready{listener_, POLLIN, 0};
            // The wait is short so that the stop flag is looked at regularly even when nobody
            // connects.
            if (poll(&ready, 1, 50) <= 0) {
                continue;
            }
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                Answer(client);
                close(client);
            }
        }
    }
    // Reads until the blank line that ends the headers or until 65536 bytes have come. A client
    // that sends nothing for 2 seconds or hangs up early gets no reply and is not recorded.
    void Answer(int client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd ready{client, POLLIN, 0};
            if (poll(&ready, 1, 2000) <= 0) {
                return;
            }
            const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0) {
                return;
            }
            request.append(buffer, static_cast<std::size_t>(got));
        }
        // "GET <path> HTTP/1.1"
        const std::size_t start = request.find(' ');
        // For "GET /a HTTP/1.1" the spaces stand at 3 and 6, so the path is the 2 characters from
        // 4. With no space at all, start + 1 wraps round to 0, the search fails again and the path
        // stays empty.
        const std::size_t end = request.find(' ', start + 1);
        const std::string path = start == std::string::npos || end == std::string::npos
                                     ? std::string()
                                     : request.substr(start + 1, end - start - 1);
        std::string reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                            "Connection: close\r\n\r\n";
        {
            // The reply is copied out under the lock and sent after it is released, so a slow
            // client does not hold up AddPage or Requests. The path is recorded before sending,
            // even for a 404, so whoever has received a reply will find it in the list.
            std::lock_guard lock(mutex_);
            requests_.push_back(path);
            auto it = replies_.find(path);
            if (it != replies_.end()) {
                reply = it->second;
            }
        }
        for (std::size_t sent = 0; sent < reply.size();) {
            // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a closed
            // connection into an error return instead of a SIGPIPE that would end the test
            // program.
            const ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it on one thread while Serve reads it on another, outside
    // the mutex.
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
    // Mutable so that the const method Requests can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, std::string> replies_;
    std::vector<std::string> requests_;
};

} // namespace kovtest
