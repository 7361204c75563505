<?php
// The service's web pages: the newest public videos, one video's page, the
// music library and the pages the program links to. Plain HTML made here,
// one small stylesheet, no scripts and no outside requests; every value
// printed is escaped.

declare(strict_types=1);

namespace Vantorel\Service;

final class Pages
{
    /** A video's id in its page address: 128 random bits (older videos: 64). */
    public const VIDEO_ID = '(?:[0-9a-f]{32}|[0-9a-f]{16})';
    /** Seconds between reloads of a page whose video is still converting. */
    private const REFRESH_SECONDS = 5;
    private const NEWEST = 48;

    private const TEXTS = [
        '/support' => ['Vantorel support',
            'Problems signing in or uploading? Write to the people who run this service; '
            . 'your administrator can confirm your account or reset your password.'],
        '/resend' => ['Confirming your account',
            'This service sends no e-mail: an administrator confirms accounts '
            . '(vnadmin.php verify NAME). Ask the person who runs it to confirm yours.'],
        '/terms' => ['Terms of service',
            'Upload only photos and music you may share. Videos you publish can be seen by '
            . 'everyone unless you mark them private. The service may remove any video.'],
        '/download' => ['Download Vantorel',
            'The newest version of Vantorel is available from the people who run this service.'],
    ];

    private const STYLE = <<<'CSS'
        :root { color-scheme: light dark; --fg: #1d2330; --bg: #f6f7fa; --card: #fff; --muted: #5c6577; --accent: #2f6fdf; }
        @media (prefers-color-scheme: dark) { :root { --fg: #e6e9ef; --bg: #161a22; --card: #212734; --muted: #a2abbb; --accent: #7aa7ff; } }
        * { box-sizing: border-box; }
        body { margin: 0; font: 16px/1.5 system-ui, sans-serif; color: var(--fg); background: var(--bg); }
        header { display: flex; gap: 1.5em; align-items: baseline; padding: .8em 1.5em; background: var(--card); box-shadow: 0 1px 3px #0002; }
        header .brand { font-weight: 700; font-size: 1.2em; }
        a { color: var(--accent); text-decoration: none; }
        a:hover { text-decoration: underline; }
        main { max-width: 72em; margin: 0 auto; padding: 1em 1.5em 3em; }
        .grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(14em, 1fr)); gap: 1.2em; padding: 0; list-style: none; }
        .grid li { background: var(--card); border-radius: 8px; overflow: hidden; box-shadow: 0 1px 3px #0002; }
        .grid img { display: block; width: 100%; aspect-ratio: 4 / 3; object-fit: cover; background: #000; }
        .grid .title { display: block; padding: .5em .7em; font-weight: 600; overflow-wrap: anywhere; }
        .player { width: 100%; max-height: 70vh; background: #000; border-radius: 8px; }
        .notice { padding: 2em; border-radius: 8px; background: var(--card); text-align: center; }
        dl { display: grid; grid-template-columns: max-content 1fr; gap: .3em 1em; }
        dt { color: var(--muted); }
        dd { margin: 0; overflow-wrap: anywhere; }
        .description { white-space: pre-line; overflow-wrap: anywhere; }
        table { border-collapse: collapse; width: 100%; }
        td, th { text-align: left; padding: .4em .6em; border-bottom: 1px solid #8883; vertical-align: middle; }
        audio { height: 2.2em; }
        .muted { color: var(--muted); }
        CSS;

    // A play button, so that browsers find an icon here instead of asking for a missing one.
    private const ICON = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect width="16" height="16" rx="3" fill="#2f6fdf"/>'
        . '<path d="M6 4l6 4-6 4z" fill="#fff"/></svg>';

    public function __construct(private Config $config)
    {
    }

    /** Whether PATH is one of the pages, for the router. */
    public static function has(string $path): bool
    {
        return isset(self::TEXTS[$path]) || in_array($path, ['/', '/library', '/style.css', '/favicon.svg'], true)
            || preg_match('#^/v/' . self::VIDEO_ID . '$#', $path) === 1;
    }

    public function send(string $path): void
    {
        if ($path === '/style.css') {
            header('Content-Type: text/css; charset=utf-8');
            header('Cache-Control: public, max-age=3600');
            echo self::STYLE, "\n";
            return;
        }
        if ($path === '/favicon.svg') {
            header('Content-Type: image/svg+xml');
            header('Cache-Control: public, max-age=86400');
            echo self::ICON;
            return;
        }
        if (isset(self::TEXTS[$path])) {
            $this->text($path);
        } elseif ($path === '/') {
            $this->newest();
        } elseif ($path === '/library') {
            $this->library();
        } else {
            $this->video(substr($path, 3));
        }
    }

    /** GET/HEAD /media/NAME.mp4|jpg: a published video's web copy or poster, with byte ranges. */
    public function media(string $name, string $extension, string $method): void
    {
        $known = $this->db()->value("SELECT COUNT(*) FROM videos WHERE web_name = ? AND status = 'published'", [$name]);
        if ((int)$known === 0) {
            throw new HttpError(404, 'Not found');
        }
        // Cached by address: a new conversion gets a new name.
        header('Cache-Control: private, max-age=86400');
        FileServer::send($this->config->path(Transcoder::WEB_FOLDER . "/$name.$extension"), $method, $_SERVER['HTTP_RANGE'] ?? null);
    }

    private ?Database $database = null;

    private function db(): Database
    {
        if ($this->database === null) {
            $this->database = new Database($this->config);
            $this->database->requireCurrent();
        }
        return $this->database;
    }

    private static function h(string|int|null $value): string
    {
        return htmlspecialchars((string)$value, ENT_QUOTES | ENT_SUBSTITUTE | ENT_HTML5, 'UTF-8');
    }

    /** The page around BODY (already escaped HTML); HEAD adds to the head. */
    private static function page(string $title, string $body, string $head = ''): void
    {
        header('Content-Type: text/html; charset=utf-8');
        echo "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">",
            '<meta name="viewport" content="width=device-width, initial-scale=1">', $head,
            '<title>', self::h($title), "</title>\n<link rel=\"stylesheet\" href=\"/style.css\">",
            "<link rel=\"icon\" href=\"/favicon.svg\" type=\"image/svg+xml\"></head>\n<body>",
            '<header><a class="brand" href="/">Vantorel videos</a><a href="/library">Music library</a>',
            "<a href=\"/download\">Download Vantorel</a></header>\n<main>", $body, "</main></body></html>\n";
    }

    private function text(string $path): void
    {
        [$title, $text] = self::TEXTS[$path];
        if ($path === '/download') {
            $version = $this->config->string('update', 'version');
            if ($version !== '') {
                $text .= ' The current version is ' . $version . '.';
            }
        }
        self::page($title, '<h1>' . self::h($title) . "</h1>\n<p>" . self::h($text) . '</p>');
    }

    private function newest(): void
    {
        // Private videos are listed nowhere: their address is their only way in.
        $rows = $this->db()->all("SELECT vidid, title, web_name FROM videos WHERE status = 'published'
            AND private_flag = 0 AND conversion = 'ready' ORDER BY created_at DESC, id DESC LIMIT " . self::NEWEST);
        $body = '<h1>Newest videos</h1>';
        if ($rows === []) {
            $body .= '<p class="notice">No videos have been shared yet.</p>';
        } else {
            $body .= '<ul class="grid">';
            foreach ($rows as $row) {
                $body .= '<li><a href="/v/' . self::h($row['vidid']) . '"><img src="/media/' . self::h($row['web_name'])
                    . '.jpg" alt="" loading="lazy"><span class="title">' . self::h($row['title']) . '</span></a></li>';
            }
            $body .= '</ul>';
        }
        self::page('Vantorel videos', $body);
    }

    private function video(string $vidid): void
    {
        $video = $this->db()->one("SELECT v.title, v.description, v.tags, v.category_name, v.music_id, v.conversion, v.private_flag,
            v.web_name, v.created_at, u.display_name, t.artist, t.songname FROM videos v JOIN users u ON u.id = v.user_id
            LEFT JOIN tracks t ON t.id = v.music_id WHERE v.vidid = ? AND v.status = 'published'", [$vidid]);
        if ($video === null) {
            http_response_code(404);
            self::page('Video not found', '<h1>Video not found</h1><p>There is no video at this address.</p>');
            return;
        }
        // A private video's address is shared by hand; search engines that see it keep it out.
        $head = (int)$video['private_flag'] ? '<meta name="robots" content="noindex">' : '';
        if ($video['conversion'] === 'ready') {
            $media = '/media/' . self::h($video['web_name']);
            $player = "<video class=\"player\" controls playsinline preload=\"metadata\" poster=\"$media.jpg\">"
                . "<source src=\"$media.mp4\" type=\"video/mp4\">Your browser cannot play this video.</video>";
        } elseif ($video['conversion'] === 'failed') {
            $player = '<p class="notice">This video could not be converted.</p>';
        } else {
            // No scripts may run here: the page reloads itself until the video is ready.
            $head .= '<meta http-equiv="refresh" content="' . self::REFRESH_SECONDS . '">';
            $player = '<p class="notice">Converting… This page reloads by itself when the video is ready.</p>';
        }
        $details = [
            'By' => $video['display_name'],
            'Category' => $video['category_name'],
            'Tags' => $video['tags'],
            'Music' => $video['songname'] !== null ? $video['songname'] . ' — ' . $video['artist'] : null,
            'Shared' => gmdate('j F Y', (int)$video['created_at']),
        ];
        $list = '';
        foreach ($details as $label => $value) {
            if ($value !== null && trim($value) !== '') {
                $list .= '<dt>' . self::h($label) . '</dt><dd>' . self::h($value) . '</dd>';
            }
        }
        $body = $player . '<h1>' . self::h($video['title']) . '</h1>';
        if (trim($video['description']) !== '') {
            $body .= '<p class="description">' . self::h($video['description']) . '</p>';
        }
        self::page($video['title'], $body . "<dl>$list</dl>", $head);
    }

    private function library(): void
    {
        $db = $this->db();
        $categories = $db->all("SELECT id, parent_id, name FROM categories WHERE kind = 'music' ORDER BY position, id");
        $tracks = $db->all('SELECT id, artist, songname, songlength FROM tracks ORDER BY id');
        $byCategory = [];
        foreach ($db->all('SELECT track_id, category_id FROM track_categories') as $link) {
            $byCategory[(int)$link['category_id']][] = (int)$link['track_id'];
        }
        $trackById = array_column($tracks, null, 'id');
        $children = [];
        foreach ($categories as $category) {
            $children[(int)($category['parent_id'] ?? 0)][] = $category;
        }
        $row = fn(array $t): string => '<tr><td>' . self::h($t['songname']) . '</td><td>' . self::h($t['artist'])
            . '</td><td>' . self::h($t['songlength']) . '</td><td><audio controls preload="none" src="/library/previews/'
            . (int)$t['id'] . '.mp3"></audio></td></tr>';
        $table = fn(array $ids): string => '<table><thead><tr><th>Track</th><th>Artist</th><th>Length</th><th>Preview</th></tr></thead><tbody>'
            . implode('', array_map(fn($id) => $row($trackById[$id]), $ids)) . '</tbody></table>';
        $body = '<h1>Music library</h1>';
        $section = function (int $parent, int $level) use (&$section, $children, $byCategory, $trackById, $table): string {
            $html = '';
            foreach ($children[$parent] ?? [] as $category) {
                $ids = array_values(array_filter($byCategory[(int)$category['id']] ?? [], fn($id) => isset($trackById[$id])));
                $html .= '<section><h' . $level . '>' . self::h($category['name']) . '</h' . $level . '>'
                    . ($ids === [] ? '' : $table($ids)) . $section((int)$category['id'], min(6, $level + 1)) . '</section>';
            }
            return $html;
        };
        $body .= $section(0, 2);
        $listed = array_unique(array_merge([], ...array_values($byCategory)));
        $others = array_values(array_diff(array_keys($trackById), $listed));
        if ($others !== []) {
            $body .= '<section><h2>Other tracks</h2>' . $table($others) . '</section>';
        }
        $templates = $db->all('SELECT p.id, p.description, p.tags, t.artist, t.songname FROM templates p
            LEFT JOIN tracks t ON t.id = p.music_id ORDER BY p.id');
        $body .= '<h2>Templates</h2>';
        if ($templates === []) {
            $body .= '<p class="muted">No templates yet.</p>';
        } else {
            $body .= '<table><thead><tr><th>Template</th><th>Music</th><th>Download</th></tr></thead><tbody>';
            foreach ($templates as $p) {
                $name = trim((string)$p['description']) !== '' ? $p['description'] : 'Template ' . $p['id'];
                $body .= '<tr><td>' . self::h($name) . '</td><td>' . self::h(trim($p['songname'] . ' — ' . $p['artist'], ' —'))
                    . '</td><td><a href="/library/templates/template-' . (int)$p['id'] . '.zip">template-' . (int)$p['id'] . '.zip</a></td></tr>';
            }
            $body .= '</tbody></table>';
        }
        self::page('Music library', $body);
    }
}
