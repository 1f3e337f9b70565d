/*
 * Sends one UDP datagram over loopback from a chosen local address, through a fresh socket per
 * call, so tests can pose as different senders.
 */
#ifndef TESTS_HOOKS_DATAGRAMS_H
#define TESTS_HOOKS_DATAGRAMS_H

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace hookstest {

// Sends one datagram to the port of 127.0.0.1 from the given local address.
inline void sendDatagram(uint16_t port, const std::string& text, const char* from = "127.0.0.1") {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    // The local port stays 0, so the system picks a free one; binding fixes only the source
    // address the receiver sees.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(text.size()));
    close(fd);
}

}  // namespace hookstest

#endif
