#pragma once

#include <string>

#include "host/process.h"

// The reference service speaks TLS only: the tests and the check programs give it a self-signed
// certificate for the loopback address, made by openssl. Answers whether openssl made it.
inline bool MakeServiceCertificate(const std::string& cert, const std::string& key, std::string* error)
{
    const char* argv[] = {"openssl",  "req",           "-x509",   "-newkey",
                          "rsa:2048", "-nodes",        "-keyout", key.c_str(),
                          "-out",     cert.c_str(),    "-days",   "2",
                          "-subj",    "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                          nullptr};
    return host::RunProcess(argv, nullptr, error) == 0;
}
