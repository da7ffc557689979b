// The reference for the game's memory and CPU: a window of the game's size with the same kind of
// GL context, cleared and swapped at 60 Hz and nothing else. What the game uses above this is
// its own cost; the rest belongs to the GL driver, the window system and the C++ runtime.
//
//   bare_gl [SECONDS] [draw]
//
// With "draw" it also compiles one small shader, tells the driver that no more will be compiled
// and draws one triangle a frame: the floor of any program that draws with shaders, which on a
// software rasterizer includes the code of the compiler that turns shaders into machine code.
#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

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
  const bool draw = argc > 2 && std::strcmp(argv[2], "draw") == 0;
  GLuint vao = 0;
  if (draw) {
    const char* vs =
        "#version 300 es\n"
        "const vec2 p[3] = vec2[3](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(0.0, 0.5));\n"
        "void main() { gl_Position = vec4(p[gl_VertexID], 0.0, 1.0); }\n";
    const char* fs =
        "#version 300 es\n"
        "precision mediump float;\n"
        "out vec4 c;\n"
        "void main() { c = vec4(1.0, 0.8, 0.2, 1.0); }\n";
    GLuint program = glCreateProgram();
    for (auto [type, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
      GLuint s = glCreateShader(type);
      glShaderSource(s, 1, &src, nullptr);
      glCompileShader(s);
      glAttachShader(program, s);
      glDeleteShader(s);
    }
    glLinkProgram(program);
    // As the game does: the driver may let go of its compiler's data, and the heap's pages go back.
    glReleaseShaderCompiler();
    malloc_trim(0);
    glUseProgram(program);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
  }
  using Clock = std::chrono::steady_clock;
  const auto step = std::chrono::microseconds(16667);
  auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  auto next = Clock::now();
  while (!glfwWindowShouldClose(w) && Clock::now() < end) {
    glfwPollEvents();
    glClearColor(0.55f, 0.78f, 0.92f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (draw) glDrawArrays(GL_TRIANGLES, 0, 3);
    glfwSwapBuffers(w);
    next += step;
    std::this_thread::sleep_until(next);
  }
  glfwDestroyWindow(w);
  glfwTerminate();
  return 0;
}
