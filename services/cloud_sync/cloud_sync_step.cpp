/*
 * Joins step and cause into one what() text before the members move both parameters away.
 */
#include "services/cloud_sync/cloud_sync_step.hpp"

#include "core/error_text.hpp"

namespace tamberlo {

CloudSyncStepException::CloudSyncStepException(std::string step, std::exception_ptr error)
    : std::runtime_error(step + ": " + errorText(error)), step_(std::move(step)), error_(std::move(error)) {}

}  // namespace tamberlo
