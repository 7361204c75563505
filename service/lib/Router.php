<?php
// Routes one HTTP request: the SOAP port and its WSDL, the library's files,
// and the upload addresses. Everything else is 404.

declare(strict_types=1);

namespace Vantorel\Service;

final class Router
{
    private Config $config;

    public function __construct()
    {
        $this->config = Config::load();
    }

    public function handle(): void
    {
        $method = $_SERVER['REQUEST_METHOD'] ?? 'GET';
        $uri = $_SERVER['REQUEST_URI'] ?? '/';
        $path = (string)parse_url($uri, PHP_URL_PATH);
        $query = (string)parse_url($uri, PHP_URL_QUERY);
        try {
            if ($path === Contract::PATH) {
                $this->soap($method, $query);
            } elseif (preg_match('#^/library/(music|previews|templates)/((?:template-)?[0-9]+\.(?:zip|mp3))$#', $path, $m)) {
                $this->library($method, $m[1], $m[2]);
            } elseif (preg_match('#^/upload/([^/]*)$#', $path, $m)) {
                $this->upload($method, $m[1]);
            } elseif (Pages::has($path)) {
                $this->allow($method, ['GET', 'HEAD']);
                Pages::send($path, $this->config);
            } elseif ($path === '/') {
                $this->allow($method, ['GET', 'HEAD']);
                header('Content-Type: text/plain; charset=utf-8');
                echo "Vantorel reference service\nSOAP port: {$this->baseUrl()}" . Contract::PATH . "\n";
            } else {
                throw new HttpError(404, 'Not found');
            }
        } catch (HttpError $e) {
            self::error($e->status, $e->getMessage(), $e->headers);
        } catch (\Throwable $e) {
            error_log("vnconnect: $method $path failed: $e");
            self::error(500, 'Internal service error');
        }
    }

    private static function error(int $status, string $message, array $headers = []): void
    {
        if (!headers_sent()) {
            header_remove();
            http_response_code($status);
            foreach ($headers as $header) {
                header($header);
            }
            header('Content-Type: text/plain; charset=utf-8');
        }
        echo $message, "\n";
    }

    private function allow(string $method, array $methods): void
    {
        if (!in_array($method, $methods, true)) {
            throw new HttpError(405, 'Method not allowed', ['Allow: ' . implode(', ', $methods)]);
        }
    }

    /** The address clients reach this service at: the setting, else this request's own. */
    private function baseUrl(): string
    {
        $configured = rtrim($this->config->string('service', 'base_url'), '/');
        if ($configured !== '') {
            return $configured;
        }
        $host = $_SERVER['HTTP_HOST'] ?? '';
        if (!preg_match('/^[A-Za-z0-9.\-]+(:\d{1,5})?$|^\[[0-9A-Fa-f:.]+\](:\d{1,5})?$/', $host)) {
            $host = ($_SERVER['SERVER_NAME'] ?? '127.0.0.1') . ':' . ($_SERVER['SERVER_PORT'] ?? '80');
        }
        $https = !empty($_SERVER['HTTPS']) && $_SERVER['HTTPS'] !== 'off';
        return ($https ? 'https' : 'http') . '://' . $host;
    }

    private function soap(string $method, string $query): void
    {
        if ($method === 'GET' && preg_match('/(^|&)wsdl(=|&|$)/i', $query)) {
            header('Content-Type: text/xml; charset=utf-8');
            echo Wsdl::document($this->baseUrl() . Contract::PATH);
            return;
        }
        $this->allow($method, ['POST']);
        $length = (int)($_SERVER['CONTENT_LENGTH'] ?? 0);
        $limit = $this->config->int('service', 'max_request_bytes');
        if ($length > $limit) {
            throw new HttpError(413, 'Request too large');
        }
        $server = new \SoapServer(null, ['uri' => Contract::NS, 'encoding' => 'UTF-8', 'send_errors' => true]);
        // SoapServer itself ignores SOAPAction; the port has one action for all operations.
        $action = trim($_SERVER['HTTP_SOAPACTION'] ?? '');
        if (strlen($action) >= 2 && $action[0] === '"' && str_ends_with($action, '"')) {
            $action = substr($action, 1, -1);
        }
        if ($action !== Contract::SOAP_ACTION) {
            $server->fault('Client', 'Unknown SOAPAction - expected "' . Contract::SOAP_ACTION . '"');
            return;
        }
        $body = file_get_contents('php://input', false, null, 0, $limit + 1);
        if ($body === false || strlen($body) > $limit) {
            throw new HttpError(413, 'Request too large');
        }
        try {
            $db = new Database($this->config);
            $db->requireCurrent();
        } catch (\Throwable $e) {
            error_log("vnconnect: database unavailable: $e");
            $server->fault('Server', 'The service is not available - please try again later');
            return;
        }
        $server->setObject(new Operations($db, $this->config, $this->baseUrl()));
        $server->handle($body);
    }

    private function library(string $method, string $folder, string $name): void
    {
        $this->allow($method, ['GET', 'HEAD']);
        // The name matched a digits-only pattern, so it cannot leave the folder.
        FileServer::send($this->config->path("library/$folder/$name"), $method, $_SERVER['HTTP_RANGE'] ?? null);
    }

    private function upload(string $method, string $token): void
    {
        $this->allow($method, ['PUT']);
        $declared = isset($_SERVER['CONTENT_LENGTH']) && $_SERVER['CONTENT_LENGTH'] !== '' ? (int)$_SERVER['CONTENT_LENGTH'] : null;
        $input = fopen('php://input', 'rb');
        try {
            $size = (new UploadTarget(new Database($this->config), $this->config))->receive($token, $input, $declared);
        } finally {
            fclose($input);
        }
        header('Content-Type: text/plain; charset=utf-8');
        echo "Stored $size bytes\n";
    }
}
