#pragma once
// The editor's test level: never cached, read from its file whenever it is needed.
constexpr const char* kEditorTestLevel = "editor-test-level.flevel";
// Its test play's recording in the profile's Playbacks folder (".flimbs" added), for a review.
constexpr const char* kEditorTestRecording = "editor-test-level";
