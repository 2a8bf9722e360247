#pragma once
// Start-up of the behavior classes a project may name: every built-in class and the plug-in
// wrapper, registered once per process under their class names.
void qmRegisterBuiltInBehaviors();
