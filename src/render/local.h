// Shared by render's own files only.
#pragma once

// The framebuffer-object entry points (glGenRenderbuffersEXT decides), fetched when the
// render-target stack starts; a missing one is fatal.
void loadFramebufferEntryPoints();
