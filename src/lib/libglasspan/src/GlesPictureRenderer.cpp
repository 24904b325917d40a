/*
 * Draws a YV12 picture with OpenGL ES 2. The Y, U and V planes go into three luminance textures,
 * and a fragment shader turns them into RGB. An RGBA texture holding the OSD text is then blended
 * over chosen rectangles. Create links both programs, makes the four textures for one picture size
 * and ties each sampler to its texture unit. UploadPicture and UploadOverlay refill the textures
 * in place, and Draw clears the window, sets the viewport to the destination and draws. Every call
 * needs the context current on the calling thread. Release deletes the GL objects, while Forget
 * only zeroes the handles for a context that is already gone.
 */
#include "GlesPictureRenderer.h"

namespace glasspan
{
namespace
{

// Positions arrive already in clip space. Attributes 0 and 1 are bound to these names in Link.
const char *kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() {
    v_texCoord = a_texCoord;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// 13-bit fixed-point factors of the CPU converter: 9535, 16531, 3203, 6660,
// 13074 over 8192.
const char *kPictureShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 v_texCoord;
uniform sampler2D u_y;
uniform sampler2D u_u;
uniform sampler2D u_v;
void main() {
    float y = texture2D(u_y, v_texCoord).r * 255.0 - 16.0;
    float u = texture2D(u_u, v_texCoord).r * 255.0 - 128.0;
    float v = texture2D(u_v, v_texCoord).r * 255.0 - 128.0;
    float luma = 1.1639404296875 * y;
    vec3 rgb = vec3(luma + 1.595947265625 * v,
                    luma - 0.3909912109375 * u - 0.81298828125 * v,
                    luma + 2.0179443359375 * u);
    gl_FragColor = vec4(clamp(rgb / 255.0, 0.0, 1.0), 1.0);
}
)";

// The overlay's colour and alpha pass straight through; Draw sets up the blending against the
// picture.
const char *kOverlayShader = R"(
precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_overlay;
void main() {
    gl_FragColor = texture2D(u_overlay, v_texCoord);
}
)";

// Returns 0 when creation or compilation fails, deleting the failed shader.
GLuint Compile(GLenum type, const char *source)
{
    GLuint shader = glCreateShader(type);
    if (!shader)
        return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns 0 when either shader or the link fails. The shaders are deleted in every case, which a
// linked program does not need.
GLuint Link(const char *fragmentSource)
{
    GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = vertex && fragment ? glCreateProgram() : 0;
    if (program) {
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // Binding before the link fixes the locations that DrawQuad and DrawParts use as 0 and 1.
        glBindAttribLocation(program, 0, "a_position");
        glBindAttribLocation(program, 1, "a_texCoord");
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vertex)
        glDeleteShader(vertex);
    if (fragment)
        glDeleteShader(fragment);
    return program;
}

// Storage is allocated without data, to be filled later by glTexSubImage2D. Nearest filtering with
// no mipmaps plus edge clamping keeps a texture of any size complete for sampling in ES 2.
void MakeTexture(GLuint texture, GLenum format, int width, int height)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
}

// One quad per part, from picture pixels to clip space and texture space.
void DrawParts(const std::vector<RECT> &parts, int width, int height)
{
    // Each rectangle becomes six vertices (two triangles) of four floats each: x, y, u, v.
    std::vector<GLfloat> vertices;
    vertices.reserve(parts.size() * 6 * 4);
    for (const RECT &part : parts) {
        // For example, on a 640 x 480 picture the part {0,0,320,240} gives u and v from 0 to 0.5,
        // x from -1 to 0 and y from 1 to 0, which is the top-left quarter.
        const GLfloat u0 = GLfloat(part.left) / width, u1 = GLfloat(part.right) / width;
        const GLfloat v0 = GLfloat(part.top) / height, v1 = GLfloat(part.bottom) / height;
        const GLfloat x0 = u0 * 2.f - 1.f, x1 = u1 * 2.f - 1.f;
        const GLfloat y0 = 1.f - v0 * 2.f, y1 = 1.f - v1 * 2.f;
        const GLfloat corners[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x0, y1, u0, v1},
                                       {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
        for (const auto &corner : corners)
            vertices.insert(vertices.end(), corner, corner + 4);
    }
    if (vertices.empty())
        return;
    // These are client-side arrays, so the local vector has to stay alive until glDrawArrays
    // returns.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), vertices.data());
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), vertices.data() + 2);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 4));
}

void DrawQuad()
{
    // Picture row 0 is the top of the window.
    static const GLfloat kQuad[] = {-1.f, 1.f,  0.f, 0.f, 1.f, 1.f,  1.f, 0.f,
                                    -1.f, -1.f, 0.f, 1.f, 1.f, -1.f, 1.f, 1.f};
    // Strip order is top-left, top-right, bottom-left, bottom-right, with a 4-float stride
    // interleaving position and texture coordinate.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), kQuad);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), kQuad + 2);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace

bool GlesPictureRenderer::Create(int width, int height)
{
    // Earlier objects are deleted first, so Create can be called again for a new size.
    Release();
    m_pictureProgram = Link(kPictureShader);
    m_overlayProgram = Link(kOverlayShader);
    if (!m_pictureProgram || !m_overlayProgram) {
        Release();
        return false;
    }
    glGenTextures(4, m_textures);
    // Chroma textures are half size but at least 1, so 720 x 576 gives 360 x 288 and a width of 1
    // still gives 1.
    const int chromaWidth = width / 2 > 0 ? width / 2 : 1;
    const int chromaHeight = height / 2 > 0 ? height / 2 : 1;
    MakeTexture(m_textures[0], GL_LUMINANCE, width, height);
    MakeTexture(m_textures[1], GL_LUMINANCE, chromaWidth, chromaHeight);
    MakeTexture(m_textures[2], GL_LUMINANCE, chromaWidth, chromaHeight);
    MakeTexture(m_textures[3], GL_RGBA, width, height);
    // Uniforms keep their values, so they are set once: units 0 to 2 for Y, U and V and unit 3 for
    // the overlay, matching the bindings in Draw.
    glUseProgram(m_pictureProgram);
    glUniform1i(glGetUniformLocation(m_pictureProgram, "u_y"), 0);
    glUniform1i(glGetUniformLocation(m_pictureProgram, "u_u"), 1);
    glUniform1i(glGetUniformLocation(m_pictureProgram, "u_v"), 2);
    glUseProgram(m_overlayProgram);
    glUniform1i(glGetUniformLocation(m_overlayProgram, "u_overlay"), 3);
    m_width = width;
    m_height = height;
    // One error check covers every call above, and any error releases everything.
    if (glGetError() != GL_NO_ERROR) {
        Release();
        return false;
    }
    return true;
}

void GlesPictureRenderer::Release()
{
    // All four textures are made together, so the first handle tells whether the array holds
    // textures.
    if (m_textures[0])
        glDeleteTextures(4, m_textures);
    for (GLuint &texture : m_textures)
        texture = 0;
    if (m_pictureProgram)
        glDeleteProgram(m_pictureProgram);
    if (m_overlayProgram)
        glDeleteProgram(m_overlayProgram);
    m_pictureProgram = m_overlayProgram = 0;
    m_width = m_height = 0;
}

// No GL call is made here, because the context these handles belonged to is already gone.
void GlesPictureRenderer::Forget()
{
    for (GLuint &texture : m_textures)
        texture = 0;
    m_pictureProgram = m_overlayProgram = 0;
    m_width = m_height = 0;
}

bool GlesPictureRenderer::UploadPicture(const uint8_t *yv12)
{
    if (!m_textures[0] || !yv12)
        return false;
    // YV12 holds Y, then V, then U. For a 640 x 480 picture, V starts at byte 307200 and U at
    // 384000.
    const int chromaWidth = m_width / 2, chromaHeight = m_height / 2;
    const uint8_t *v = yv12 + size_t(m_width) * m_height;
    const uint8_t *u = v + size_t(chromaWidth) * chromaHeight;
    // Rows are tightly packed, and the default alignment of 4 would misread rows of odd width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_textures[0]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_width, m_height, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                    yv12);
    // A picture 1 pixel wide or high has no chroma plane, so the 1-texel chroma textures keep
    // whatever they held.
    if (chromaWidth > 0 && chromaHeight > 0) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_textures[1]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, chromaWidth, chromaHeight, GL_LUMINANCE,
                        GL_UNSIGNED_BYTE, u);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, m_textures[2]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, chromaWidth, chromaHeight, GL_LUMINANCE,
                        GL_UNSIGNED_BYTE, v);
    }
    return glGetError() == GL_NO_ERROR;
}

bool GlesPictureRenderer::UploadOverlay(const uint8_t *rgba)
{
    if (!m_textures[3] || !rgba)
        return false;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, m_textures[3]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return glGetError() == GL_NO_ERROR;
}

bool GlesPictureRenderer::Draw(int windowWidth, int windowHeight, const RECT &dest,
                               const std::vector<RECT> &overlayParts)
{
    // Fails before any GL call when there is no program or the window has no area.
    if (!m_pictureProgram || windowWidth <= 0 || windowHeight <= 0)
        return false;
    // Scissor and depth tests are turned off so the clear and the quads cover their whole area,
    // whatever state was left behind.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL's viewport origin is bottom-left, so the rectangle is flipped. For example, dest
    // {80,0,560,480} in a 520-high window gives y 40. An empty dest leaves the picture filling the
    // window.
    if (dest.right > dest.left && dest.bottom > dest.top)
        glViewport(dest.left, windowHeight - dest.bottom, dest.right - dest.left,
                   dest.bottom - dest.top);

    // All four textures are bound again on each draw, since the uploads change the active unit and
    // bindings.
    for (int i = 0; i < 4; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, m_textures[i]);
    }
    glDisable(GL_BLEND);
    glUseProgram(m_pictureProgram);
    DrawQuad();
    if (!overlayParts.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(m_overlayProgram);
        // The parts are in picture pixels and go through the same viewport as the picture, so the
        // text lands over the pixels it was drawn for.
        DrawParts(overlayParts, m_width, m_height);
        glDisable(GL_BLEND);
    }
    // glGetError reports an error from any call since the last check, uploads included.
    return glGetError() == GL_NO_ERROR;
}

} // namespace glasspan
