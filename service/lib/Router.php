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
        SecurityHeaders::send();
        try {
            if ($path === Contract::PATH) {
                $this->soap($method, $query);
            } elseif (preg_match('#^/library/(music|previews|templates)/((?:template-)?[0-9]+\.(?:zip|mp3))$#', $path, $m)) {
                $this->library($method, $m[1], $m[2]);
            } elseif (preg_match('#^/upload/([^/]*)$#', $path, $m)) {
                $this->upload($method, $m[1]);
            } elseif (preg_match('#^/media/(' . Pages::VIDEO_ID . '-[0-9a-f]{8})\.(mp4|jpg)$#', $path, $m)) {
                $this->allow($method, ['GET', 'HEAD']);
                (new Pages($this->config))->media($m[1], $m[2], $method);
            } elseif (Pages::has($path)) {
                $this->allow($method, ['GET', 'HEAD']);
                (new Pages($this->config))->send($path);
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
            SecurityHeaders::send();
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

    /**
     * The address clients reach this service at: the setting; on a loopback
     * address without it, the address the request came in on. Never the
     * request's Host header, which the caller chooses.
     */
    private function baseUrl(): string
    {
        $configured = rtrim($this->config->string('service', 'base_url'), '/');
        if ($configured !== '') {
            return $configured;
        }
        $address = (string)($_SERVER['SERVER_ADDR'] ?? $_SERVER['SERVER_NAME'] ?? '');
        $port = (int)($_SERVER['SERVER_PORT'] ?? 0);
        if (in_array($address, ['127.0.0.1', 'localhost'], true) || $address === '::1') {
            $host = $address === '::1' ? '[::1]' : '127.0.0.1';
            return "http://$host:$port";
        }
        error_log('vnconnect: base_url is not set, and the service is not on a loopback address');
        throw new HttpError(503, 'The service is not configured - set base_url');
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
        $server = new \SoapServer(null, ['uri' => Contract::NS, 'encoding' => 'UTF-8', 'send_errors' => false]);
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
        $refusal = SoapGuard::refusal($body, array_keys(Contract::OPERATIONS));
        if ($refusal !== null) {
            $server->fault('Client', $refusal);
            return;
        }
        try {
            $db = new Database($this->config);
            $db->requireCurrent();
        } catch (\Throwable $e) {
            error_log("vnconnect: database unavailable: $e");
            $server->fault('Server', 'The service is not available - please try again later');
            return;
        }
        $server->setObject(new Operations($db, $this->config, $this->baseUrl(), (string)($_SERVER['REMOTE_ADDR'] ?? '')));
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
            // Behind scripts/service's nginx the body is already in a file of its own.
        $bodyFile = isset($_SERVER['REQUEST_BODY_FILE']) ? (string)$_SERVER['REQUEST_BODY_FILE'] : null;
        $size = (new UploadTarget(new Database($this->config), $this->config))->receive($token, $input, $declared, $bodyFile);
        } finally {
            fclose($input);
        }
        header('Content-Type: text/plain; charset=utf-8');
        echo "Stored $size bytes\n";
    }
}
