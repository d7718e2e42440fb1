/*
 * Turns a captured exception into text by rethrowing it here and catching it by type.
 */
#include "platform/ErrorText.h"

namespace tavren {

std::string describeError(const std::exception_ptr& error)
{
    if (!error) {
        return "nil";
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace tavren
