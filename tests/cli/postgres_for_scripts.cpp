// A PostgreSQL server of a test script's own (support/postgres_server.h), driven through standard input:
// prints the connection string, then "wrong-password CONNINFO", then "ready"; each line "stop" or "start"
// stops or starts the server and is answered "stopped" or "started"; end of input ends and removes it.

#include "support/postgres_server.h"

#include <cstdio>
#include <iostream>
#include <string>

int main() {
    qr5820::test::PostgresServer server;
    if (!server.ok()) {
        std::printf("SETUP FAILURE: %s\n", server.problem().c_str());
        return 1;
    }
    std::printf("%s\nwrong-password %s\nready\n", server.Conninfo().c_str(),
                server.Conninfo("not-the-password").c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        const bool done = line == "stop" ? server.Stop() : line == "start" ? server.Start() : false;
        std::printf("%s\n", done ? (line == "stop" ? "stopped" : "started") : ("failed: " + line).c_str());
        std::fflush(stdout);
    }
    return 0;
}
