#pragma once
// Table tests for strict document readers: each breach spoils a copy of a valid document,
// and the reader must refuse the whole document with a message that says what is wrong.

#include "platform/StrictJson.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavren::test {

struct Breach {
    const char* what;
    std::function<void(Json&)> apply;
    const char* message; // a fragment the error must contain
};

template <typename Parse>
void expectEachBreachRejected(const char* validDocument, const std::vector<Breach>& breaches, Parse parse)
{
    for (const auto& breach : breaches) {
        Json document = json::parse(validDocument);
        breach.apply(document);
        try {
            parse(document.dump());
            ADD_FAILURE() << breach.what << " was accepted";
        } catch (const FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(breach.message), std::string::npos)
                << breach.what << ": " << error.what();
        }
    }
}

} // namespace tavren::test
