// Names of the course behaviours' public operations, for delayed calls and scenarios.
#pragma once

namespace course {

void registerCourseOperations();

}  // namespace course
