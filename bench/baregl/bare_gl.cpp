// The reference for the game's memory and CPU: a window of the game's size with the same kind of
// GL context, cleared and swapped at 60 Hz and nothing else. What the game uses above this is
// its own cost; the rest belongs to the GL driver, the window system and the C++ runtime.
#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (!glfwInit()) {
    std::fprintf(stderr, "bare_gl: no display\n");
    return 1;
  }
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  GLFWwindow* w = glfwCreateWindow(540, 960, "bare GL", nullptr, nullptr);
  if (!w) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    w = glfwCreateWindow(540, 960, "bare GL", nullptr, nullptr);
  }
  if (!w) {
    std::fprintf(stderr, "bare_gl: no GL context\n");
    return 1;
  }
  glfwMakeContextCurrent(w);
  glfwSwapInterval(1);
  using Clock = std::chrono::steady_clock;
  const auto step = std::chrono::microseconds(16667);
  auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  auto next = Clock::now();
  while (!glfwWindowShouldClose(w) && Clock::now() < end) {
    glfwPollEvents();
    glClearColor(0.55f, 0.78f, 0.92f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glfwSwapBuffers(w);
    next += step;
    std::this_thread::sleep_until(next);
  }
  glfwDestroyWindow(w);
  glfwTerminate();
  return 0;
}
